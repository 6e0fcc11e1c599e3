/** The base64 part of a data URL (after the first comma), else the text itself. */
export function base64Part(text: string): string {
  const i = text.indexOf(',');
  return text.startsWith('data:') && i >= 0 ? text.slice(i + 1) : text;
}
