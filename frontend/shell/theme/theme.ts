export const LIGHT_QUERY = '(prefers-color-scheme: light)';

export type ResolvedTheme = 'dark' | 'light';

const prefersLight = () => typeof matchMedia === 'function' && matchMedia(LIGHT_QUERY).matches;

/** "system" follows the operating system; other values stand as they are. */
export function resolveTheme(theme: string): string {
  return theme === 'system' ? (prefersLight() ? 'light' : 'dark') : theme;
}

export function applyTheme(theme: string, root: HTMLElement = document.documentElement): void {
  if (resolveTheme(theme) === 'dark') root.removeAttribute('data-theme');
  else root.setAttribute('data-theme', 'light');
}
