// The server's origin. The host navigates its window to the same text, so that page
// and server share one origin (and one local storage) once the host has switched.
export const SERVER_ORIGIN = 'http://localhost:8000';
export const API_BASE = `${SERVER_ORIGIN}/api`;
export const ORBEK_API_BASE = `${API_BASE}/orbek`;
export const FISKAREL_API_BASE = `${API_BASE}/fiskarel`;

/** Root-relative addresses in the server's answers ("/api/outputs/...") resolve here. */
export function serverUrl(rootRelative: string): string {
  return rootRelative.startsWith('/') ? `${SERVER_ORIGIN}${rootRelative}` : rootRelative;
}
