// Tickets for asynchronous work where only the newest request may land: film renders,
// reframe offsets, loads. Anything that makes older work pointless calls invalidate().

export interface Latest {
  /** A ticket for new work; every older ticket is stale from now on. */
  next(): number;
  invalidate(): void;
  isCurrent(ticket: number): boolean;
}

export function createLatest(): Latest {
  let newest = 0;
  return {
    next: () => ++newest,
    invalidate: () => {
      newest++;
    },
    isCurrent: (ticket) => ticket === newest,
  };
}
