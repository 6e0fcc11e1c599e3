// The style browser of the style stage: its category chips and the styles that pass the
// chosen category and the search, grouped by category.
import type { StyleEntry } from '../../shell/api/types';

const byLocale = (a: string, b: string) => a.localeCompare(b);

export const styleCategories = (styles: readonly StyleEntry[]) => [...new Set(styles.map((s) => s.category))].sort(byLocale);

export interface StyleGroup {
  category: string;
  styles: StyleEntry[];
}

/** Styles of `category` (null: all) whose name holds `search`, in any case; empty groups are left out. */
export function browseStyles(styles: readonly StyleEntry[], category: string | null, search: string): StyleGroup[] {
  const needle = search.toLowerCase();
  const groups = new Map<string, StyleEntry[]>();
  for (const s of styles) {
    if (category !== null && s.category !== category) continue;
    if (!s.name.toLowerCase().includes(needle)) continue;
    groups.set(s.category, [...(groups.get(s.category) ?? []), s]);
  }
  return [...groups].sort(([a], [b]) => byLocale(a, b)).map(([c, list]) => ({ category: c, styles: list }));
}
