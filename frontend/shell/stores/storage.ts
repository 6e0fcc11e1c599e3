// Guarded access to the web view's storages: a storage that is missing or throws reads as empty.

export type StorageSource = () => Storage | undefined;

export const localStore: StorageSource = () => globalThis.localStorage;
export const sessionStore: StorageSource = () => globalThis.sessionStorage;

export function readText(source: StorageSource, key: string): string | null {
  try {
    return source()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Parses a stored JSON value; anything missing or unreadable gives undefined. */
export function readJson(source: StorageSource, key: string): unknown {
  const text = readText(source, key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** A write that may fail quietly (UI preferences). */
export function writeTextQuietly(source: StorageSource, key: string, value: string): void {
  try {
    source()?.setItem(key, value);
  } catch {
    // A full or disabled storage must not stop the UI from changing.
  }
}
