import type { KeyboardEvent } from 'react';

/** Ctrl+Enter (Cmd+Enter on a Mac): the composers' submit key. */
export const isSubmitKey = (e: KeyboardEvent) => e.key === 'Enter' && (e.ctrlKey || e.metaKey);

/** True for the submit key, whose press is then kept from the field (no new line). */
export function takeSubmitKey(e: KeyboardEvent): boolean {
  if (!isSubmitKey(e)) return false;
  e.preventDefault();
  return true;
}
