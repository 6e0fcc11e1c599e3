// The host embeds exactly these files of the build; a stray chunk or a renamed font would
// go missing from its asset table.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';
import { FONT_SOURCES } from '../fonts/copy-fonts.mjs';

const DIST = join(import.meta.dirname, '..', 'dist');
const built = existsSync(join(DIST, 'index.html'));

function files(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? files(path) : ['/' + relative(DIST, path).split('\\').join('/')];
  });
}

// Skipped, not failed, when there is no build yet (npm run build makes one).
describe.skipIf(!built)(built ? 'build output (frontend/dist)' : 'build output: SKIPPED, frontend/dist is absent', () => {
  const all = built ? files(DIST) : [];

  it('holds exactly the page, one script, one style sheet, five tables and fifteen fonts', () => {
    const patterns = [
      /^\/index\.html$/,
      /^\/assets\/index-[\w-]+\.js$/,
      /^\/assets\/index-[\w-]+\.css$/,
      ...['en', 'it', 'es', 'fr', 'de'].map((language) => new RegExp(`^/assets/${language}-[\\w-]+\\.js$`)),
    ];
    const fonts = Object.keys(FONT_SOURCES).map((name) => `/fonts/${name}`).sort();
    const assets = all.filter((path) => !path.startsWith('/fonts/'));
    expect(assets).toHaveLength(patterns.length);
    for (const pattern of patterns) expect(assets.filter((path) => pattern.test(path))).toHaveLength(1);
    expect(all.filter((path) => path.startsWith('/fonts/')).sort()).toEqual(fonts);
    expect(fonts).toHaveLength(15);
  });

  it('the page names its script and style sheet by absolute path and carries the title', () => {
    const html = readFileSync(join(DIST, 'index.html'), 'utf8');
    const script = all.find((path) => /^\/assets\/index-.*\.js$/.test(path))!;
    const style = all.find((path) => /^\/assets\/index-.*\.css$/.test(path))!;
    expect(html).toContain(`src="${script}"`);
    expect(html).toContain(`href="${style}"`);
    expect(html).toContain('<title>Ostrelo</title>');
    expect(html).toContain('<div id="root"></div>');
  });

  it('the style sheet reaches every font under /fonts/ by its own name', () => {
    const style = all.find((path) => /^\/assets\/index-.*\.css$/.test(path))!;
    const css = readFileSync(join(DIST, style), 'utf8');
    const urls = [...css.matchAll(/url\(["']?([^"')]+\.woff2)["']?\)/g)].map((match) => match[1]).sort();
    expect(urls).toEqual(Object.keys(FONT_SOURCES).map((name) => `/fonts/${name}`).sort());
  });

  it('the fonts are the files of frontend/fonts', () => {
    for (const name of Object.keys(FONT_SOURCES)) {
      expect(readFileSync(join(DIST, 'fonts', name)).equals(readFileSync(join(import.meta.dirname, '..', 'fonts', name)))).toBe(true);
    }
  });
});
