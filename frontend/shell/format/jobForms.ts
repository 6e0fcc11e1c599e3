// Small rules every job form shares: the seed field and the count on the Generate button.

/** The largest seed a field holds: the largest whole number the page sends exactly. */
export const SEED_MAX = Number.MAX_SAFE_INTEGER;

export interface SeedEntry {
  /** What the field holds. */
  text: string;
  /** Why it does not hold what was typed, or null. */
  note: string | null;
}

const SEED_WORDS = `A seed is a whole number from 0 to ${SEED_MAX}`;

/**
 * What a seed field keeps of a keystroke or a paste: digits alone (leading zeros dropped),
 * a number above the largest seed kept to it, and anything else refused, so that the
 * field always shows the seed it sends. Either change says why.
 */
export function seedEntry(typed: string, previous: string): SeedEntry {
  const t = typed.trim();
  if (t === '') return { text: '', note: null };
  if (!/^\d+$/.test(t)) return { text: previous, note: SEED_WORDS };
  const value = BigInt(t);
  if (value > BigInt(SEED_MAX)) return { text: String(SEED_MAX), note: `${SEED_MAX} is the largest seed` };
  return { text: value.toString(), note: null };
}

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

/**
 * The count as the Generate button shows it, null for none. The composers subscribe to this
 * rather than to the count: twenty jobs arriving read "5+" from the sixth on, and the whole
 * composer is drawn again only when the words change.
 */
export function queuedBadge(items: readonly { status: string }[]): string | null {
  const count = queuedCount(items);
  return count > 0 ? queuedCountLabel(count) : null;
}
