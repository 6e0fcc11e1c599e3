// The look-up tables the server offers, asked for once per page and shared by every grid.
import { API_BASE } from '../../../shell/api/config';

let names: string[] | null = null;
let pending: Promise<string[]> | null = null;

function readNames(answer: unknown): string[] {
  const entries = Array.isArray(answer)
    ? answer
    : Array.isArray((answer as { luts?: unknown })?.luts)
      ? (answer as { luts: unknown[] }).luts
      : [];
  return entries
    .map((entry) =>
      typeof entry === 'string' ? entry : ((entry as { key?: string; name?: string })?.key ?? (entry as { name?: string })?.name ?? ''),
    )
    .filter((name): name is string => typeof name === 'string' && name !== '');
}

export function fetchEditorLutNames(): Promise<string[]> {
  if (names) return Promise.resolve(names);
  pending ??= (async () => {
    try {
      const res = await fetch(`${API_BASE}/brisquel/luts`);
      if (!res.ok) throw new Error(`Failed to fetch LUT list: ${res.status}`);
      names = readNames(await res.json());
      return names;
    } finally {
      // A failure is asked again by the next grid.
      pending = null;
    }
  })();
  return pending;
}

/** For tests: forget what was fetched. */
export function forgetEditorLutNames(): void {
  names = null;
  pending = null;
}

export const formatEditorLutName = (name: string) =>
  name.replace(/[-_]/g, ' ').replace(/(^|\s)(\S)/g, (_m, space: string, letter: string) => space + letter.toUpperCase());
