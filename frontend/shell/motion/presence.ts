// Which children a presence draws: the current ones, plus those just removed, kept in
// place and marked leaving until their exit has run.

export interface Shown<T> {
  key: string;
  item: T;
  leaving: boolean;
  /** False for children that were there when the presence first drew and should not animate in. */
  enters: boolean;
}

export interface Child<T> {
  key: string;
  item: T;
}

/**
 * The entries to draw once the children are `next`, from those drawn before. A leaving
 * entry stays after the entry it followed. With `wait`, new children hold back until no
 * entry is leaving any more.
 */
export function presenceOf<T>(shown: readonly Shown<T>[], next: readonly Child<T>[], wait: boolean): Shown<T>[] {
  const nextKeys = new Set(next.map((child) => child.key));
  const before = new Map(shown.map((entry) => [entry.key, entry]));
  const result: Shown<T>[] = next.map(({ key, item }) => ({ key, item, leaving: false, enters: before.get(key)?.enters ?? true }));
  shown.forEach((entry, index) => {
    if (nextKeys.has(entry.key)) return;
    const previous = index > 0 ? result.findIndex((other) => other.key === shown[index - 1].key) : -1;
    result.splice(previous + 1, 0, { ...entry, leaving: true });
  });
  if (!wait || !result.some((entry) => entry.leaving)) return result;
  return result.filter((entry) => entry.leaving || before.has(entry.key));
}

/** The same entries once the leaving entry `key` has finished its exit. */
export function withoutLeft<T>(shown: readonly Shown<T>[], key: string): Shown<T>[] {
  return shown.filter((entry) => !(entry.leaving && entry.key === key));
}
