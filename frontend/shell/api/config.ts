// The server's origin. The host navigates its window to the same text, so that page
// and server share one origin (and one local storage) once the host has switched.
export const SERVER_ORIGIN = 'http://localhost:8000';
export const API_BASE = `${SERVER_ORIGIN}/api`;
export const ORBEK_API_BASE = `${API_BASE}/orbek`;
export const FISKAREL_API_BASE = `${API_BASE}/fiskarel`;

/**
 * Sent with every call the page makes: the server runs its side-effect reads (the folder
 * chooser, the voice presets, the media probe) only for a request that carries it, which a
 * tag planted by another page cannot.
 */
export const CLIENT_HEADERS: Readonly<Record<string, string>> = { 'X-Ostrelo-Client': 'studio' };

/**
 * The one place a server address becomes one the page can load: root-relative addresses
 * in the server's answers ("/api/outputs/...") resolve under SERVER_ORIGIN, whatever origin
 * the page itself was loaded from. Full addresses, data and blob URLs pass unchanged.
 */
export function resolveServerUrl(address: string): string {
  return address.startsWith('/') && !address.startsWith('//') ? `${SERVER_ORIGIN}${address}` : address;
}
