// The page-lifetime cache of parsed .cube tables: each key is fetched and parsed once;
// a failed fetch or parse keeps nothing, so the next use tries again.
import { parseCubeLut, type ParsedCubeLut } from './cube';

/** The .cube text of a table key; rejects on a failed request. */
export type FetchCubeText = (key: string) => Promise<string>;

export interface LutLoader {
  load(key: string): Promise<ParsedCubeLut>;
}

export function createLutLoader(fetchText: FetchCubeText): LutLoader {
  const parsed = new Map<string, ParsedCubeLut>();
  // Two clicks while the first fetch runs share it.
  const pending = new Map<string, Promise<ParsedCubeLut>>();
  return {
    load(key) {
      const hit = parsed.get(key);
      if (hit) return Promise.resolve(hit);
      const running = pending.get(key);
      if (running) return running;
      const next = fetchText(key)
        .then((text) => {
          const lut = parseCubeLut(text);
          parsed.set(key, lut);
          return lut;
        })
        .finally(() => pending.delete(key));
      pending.set(key, next);
      return next;
    },
  };
}

/** The table list as the panel shows it: by label, in the user's language order. */
export function sortByLabel<T extends { label: string }>(entries: readonly T[]): T[] {
  return [...entries].sort((a, b) => a.label.localeCompare(b.label));
}
