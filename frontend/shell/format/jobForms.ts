// Small rules every job form shares: the seed field and the count on the Generate button.

/**
 * The seed to send: only a field holding a whole number >= 0 sends one; an empty,
 * negative, fractional or unreadable field sends none (random).
 */
export function parseSeed(text: string): number | undefined {
  const t = text.trim();
  if (!/^\d+$/.test(t)) return undefined;
  const n = Number.parseInt(t, 10);
  return Number.isSafeInteger(n) ? n : undefined;
}

const DONE_STATUSES = new Set(['complete', 'image_done', 'failed', 'cancelled']);

/** Items of any mode still waiting or running, for the Generate button's count. */
export function queuedCount(items: readonly { status: string }[]): number {
  return items.filter((i) => !DONE_STATUSES.has(i.status)).length;
}

export function queuedCountLabel(count: number): string {
  return count > 5 ? '5+' : String(count);
}
