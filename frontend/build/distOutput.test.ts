// The host embeds the build as its asset table: every file the build emits must reach the
// table, and every chunk a script asks for must be among them.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { brotliDecompressSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { FONT_SOURCES } from '../fonts/copy-fonts.mjs';

const DIST = join(import.meta.dirname, '..', 'dist');
const GENERATOR = join(import.meta.dirname, '..', '..', 'src', 'manifest', 'generate_asset_table.mjs');
const built = existsSync(join(DIST, 'index.html'));

function files(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? files(path) : ['/' + relative(DIST, path).split('\\').join('/')];
  });
}

const read = (path: string) => readFileSync(join(DIST, path));

interface TableRow {
  path: string;
  stored: Buffer;
  size: number;
}

/** Runs the host's table generator over the build and reads its rows back from the C++ it writes. */
function assetTable(): { rows: TableRow[]; scriptHashes: string[] } {
  const dir = mkdtempSync(join(tmpdir(), 'ostrelo-assets-'));
  try {
    const out = join(dir, 'table.cpp');
    execFileSync(process.execPath, [GENERATOR, out, DIST, 'ostrelo::manifest::embedded_asset_store']);
    const cpp = readFileSync(out, 'utf8');
    const blobs = new Map(
      [...cpp.matchAll(/const unsigned char (k_blob_\d+)\[\] = \{\n([^}]*)\n\};/g)].map(([, name, bytes]) => [
        name,
        Buffer.from(bytes.split(',').map((byte) => Number(byte.trim()))),
      ]),
    );
    const rows = [...cpp.matchAll(/^ {4}\{"((?:[^"\\]|\\.)*)", (k_blob_\d+), (\d+), (\d+)\},$/gm)].map(
      ([, path, blob, storedSize, size]) => {
        const stored = blobs.get(blob)!;
        expect(stored).toHaveLength(Number(storedSize));
        return { path: path.replace(/\\(.)/g, '$1'), stored, size: Number(size) };
      },
    );
    return { rows, scriptHashes: [...cpp.matchAll(/"'(sha256-[^']+)'"/g)].map(([, hash]) => hash) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** Scripts named by a script: static imports, dynamic imports and the preload lists of the bundler. */
function referencedScripts(script: string): { static: string[]; all: string[] } {
  const code = read(script).toString('utf8');
  const sibling = (name: string) => `/assets/${name}`;
  const staticNames = [...code.matchAll(/(?:\bfrom|\bimport)\s*(["'`])\.\/([\w.-]+\.js)\1/g)].map(([, , name]) => sibling(name));
  // a worker is asked for by its absolute address (`new URL('/assets/…', import.meta.url)`)
  const anyNames = [...code.matchAll(/(["'`])(?:\.\/|\/?assets\/)([\w.-]+\.js)\1/g)].map(([, , name]) => sibling(name));
  return { static: [...new Set(staticNames)], all: [...new Set(anyNames)] };
}

/** The scripts reached from `entry`, following only the links that `pick` takes. */
function closure(entry: string, pick: (refs: ReturnType<typeof referencedScripts>) => string[]): Set<string> {
  const seen = new Set<string>();
  const visit = (script: string) => {
    if (seen.has(script)) return;
    seen.add(script);
    pick(referencedScripts(script)).forEach(visit);
  };
  visit(entry);
  return seen;
}

// Skipped, not failed, when there is no build yet (npm run build makes one).
describe.skipIf(!built)(built ? 'build output (frontend/dist)' : 'build output: SKIPPED, frontend/dist is absent', () => {
  const all = built ? files(DIST) : [];
  const html = built ? read('index.html').toString('utf8') : '';
  const firstScript = html.match(/<script type="module"[^>]*\ssrc="([^"]+)"/)?.[1] ?? '';
  const styleSheet = html.match(/<link rel="stylesheet"[^>]*\shref="([^"]+)"/)?.[1] ?? '';
  const scripts = all.filter((path) => path.endsWith('.js'));

  it('the asset table holds every file of the build and nothing else, each stored whole', () => {
    const { rows, scriptHashes } = assetTable();
    expect(rows.map((row) => row.path).sort()).toEqual([...all].sort());
    for (const row of rows) {
      const bytes = read(row.path);
      expect(row.size, row.path).toBe(bytes.length);
      expect(brotliDecompressSync(row.stored).equals(bytes), row.path).toBe(true);
    }
    const digests = scripts.map((path) => `sha256-${createHash('sha256').update(read(path)).digest('base64')}`);
    expect(scriptHashes.sort()).toEqual(digests.sort());
  });

  it('the page loads its first script and its one style sheet by absolute path, and carries the title', () => {
    expect(all).toContain(firstScript);
    expect(all).toContain(styleSheet);
    expect(all.filter((path) => path.endsWith('.css'))).toEqual([styleSheet]);
    expect(html).toContain('<title>Ostrelo</title>');
    expect(html).toContain('<div id="root"></div>');
  });

  it("the page carries the studio's icon itself, so a browser asks for no /favicon.ico", () => {
    const href = /<link rel="icon" type="image\/png" href="data:image\/png;base64,([^"]+)"/.exec(html)?.[1];
    expect(href, 'an icon link in index.html').toBeDefined();
    const icon = Buffer.from(href!, 'base64');
    expect(icon.equals(readFileSync(join(import.meta.dirname, '..', '..', 'icons', '32x32.png')))).toBe(true);
    // The PNG header's own size: the 32 px icon the desktop window shows too.
    expect([icon.readUInt32BE(16), icon.readUInt32BE(20)]).toEqual([32, 32]);
  });

  it('every script a script asks for is in the build, and every script is reached from the first one', () => {
    for (const script of scripts) {
      for (const wanted of referencedScripts(script).all) expect(all, `${script} asks for ${wanted}`).toContain(wanted);
    }
    expect([...closure(firstScript, (refs) => refs.all)].sort()).toEqual([...scripts].sort());
  });

  it('the mode views are chunks the first script does not import', () => {
    const eager = closure(firstScript, (refs) => refs.static);
    for (const view of ['OutputCanvas', 'GalleryView', 'ImaginePanel', 'AnimatePanel']) {
      const chunk = scripts.filter((path) => path.startsWith(`/assets/${view}-`));
      expect(chunk, view).toHaveLength(1);
      expect(eager.has(chunk[0]), `${view} is loaded with the first script`).toBe(false);
    }
  });

  it('the style sheet reaches every font under /fonts/ by its own name', () => {
    const css = read(styleSheet).toString('utf8');
    const urls = [...css.matchAll(/url\(["']?([^"')]+\.woff2)["']?\)/g)].map((match) => match[1]).sort();
    expect(urls).toEqual(
      Object.keys(FONT_SOURCES)
        .map((name) => `/fonts/${name}`)
        .sort(),
    );
  });

  it('the fonts are the files of frontend/fonts', () => {
    expect(all.filter((path) => path.startsWith('/fonts/')).sort()).toEqual(
      Object.keys(FONT_SOURCES)
        .map((name) => `/fonts/${name}`)
        .sort(),
    );
    for (const name of Object.keys(FONT_SOURCES)) {
      expect(read(`fonts/${name}`).equals(readFileSync(join(import.meta.dirname, '..', 'fonts', name))), name).toBe(true);
    }
  });
});
