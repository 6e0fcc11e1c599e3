// The light theme must override every colour token the dark theme sets; a token left out
// would show its dark value on a light page.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

const css = readFileSync(join(import.meta.dirname, 'tokens.css'), 'utf8');

function block(selector: string): Map<string, string> {
  const start = css.indexOf(`${selector} {`);
  if (start < 0) throw new Error(`no rule for ${selector}`);
  const body = css.slice(css.indexOf('{', start) + 1, css.indexOf('}', start));
  return new Map([...body.matchAll(/(--[\w-]+|color-scheme):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
}

// Tokens that are the same in both themes.
const SHARED =
  /^--(space|radius|ease|duration|rail-width|context-header|right-panel|status-bar|header-height|composer-width|sidebar-width|glass-blur|success|error|warning|cat-accent-rgb)/;

describe('design tokens', () => {
  const dark = block(':root');
  const light = block(":root[data-theme='light']");

  it('the light theme sets every theme-dependent token', () => {
    const themed = [...dark.keys()].filter((name) => !SHARED.test(name));
    expect(themed.filter((name) => !light.has(name))).toEqual([]);
    expect(themed.length).toBeGreaterThan(30);
  });

  it.each([
    ['--bg', '#0A0907', '#F5F3EE'],
    ['--text-primary', '#ECEAE4', '#1C1915'],
    ['--bg-primary', '#0f0f0f', '#f4f0e8'],
    ['color-scheme', 'dark', 'light'],
  ])('%s is %s dark and %s light', (name, darkValue, lightValue) => {
    expect([dark.get(name), light.get(name)]).toEqual([darkValue, lightValue]);
  });

  it.each(['make', 'refine', 'produce'])('category %s has accents in both themes', (category) => {
    const names = ['--cat-accent', '--accent-primary', '--cat-accent-rgb', '--cat-accent-dim', '--cat-rail-active', '--selection-bg'];
    expect([...block(`[data-category='${category}']`).keys()]).toEqual(names);
    expect([...block(`:root[data-theme='light'] [data-category='${category}']`).keys()]).toEqual(names);
  });
});
