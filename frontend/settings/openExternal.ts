// Opens an outside address in the system's browser through the server. Only web addresses
// go out: a file: or custom-scheme address could start a program, and a javascript:
// address in the fallback window would run with the studio's origin.
import { CLIENT_HEADERS } from '../shell/api/config';

export function isWebAddress(url: string): boolean {
  try {
    const { protocol } = new URL(url);
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}

export async function openExternal(url: string, event?: { preventDefault(): void }): Promise<void> {
  event?.preventDefault();
  if (!isWebAddress(url)) return;
  try {
    // The answer is not read: a server that refuses opens nothing.
    await fetch(new URL('/api/open-external', window.location.origin), {
      method: 'POST',
      headers: { ...CLIENT_HEADERS, 'Content-Type': 'application/json' },
      body: JSON.stringify({ url }),
    });
  } catch {
    window.open(url, '_blank', 'noopener');
  }
}
