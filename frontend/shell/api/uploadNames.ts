// The user's own names of the files uploaded this session, by the name the studio stores each
// under. Only shown: every request still names the stored file.
import type { UploadResult } from './types';

const LIMIT = 1000;
const names = new Map<string, string>();

/** Keeps an upload's own name and hands the answer on. */
export function rememberUploadName<T extends Pick<UploadResult, 'filename' | 'original_name'>>(answer: T): T {
  if (answer.original_name && answer.original_name !== answer.filename) {
    names.delete(answer.filename);
    names.set(answer.filename, answer.original_name);
    if (names.size > LIMIT) names.delete(names.keys().next().value as string);
  }
  return answer;
}

/** The name to show for a stored file: the user's own for an upload, else the file's. */
export const shownName = (stored: string): string => names.get(stored) ?? stored;

export function forgetUploadNames(): void {
  names.clear();
}
