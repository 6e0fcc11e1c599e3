// Bundle benchmark: the built page's scripts, raw and Brotli (quality 11, as the host
// embeds them). The first script is the one index.html loads; every other script is a
// chunk fetched when a mode, a table or a feature is first used. Sizes are exact, so
// one run is the figure.
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

const DIST = resolve(process.argv[2] ?? join(import.meta.dirname, '..', 'dist'));
const brotli = (bytes) => brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

const html = readFileSync(join(DIST, 'index.html'), 'utf8');
const first = html.match(/<script[^>]*\ssrc="\/(assets\/[^"]+\.js)"/)?.[1];
if (!first) throw new Error(`${DIST}/index.html names no script`);

const scripts = readdirSync(join(DIST, 'assets'))
  .filter((name) => name.endsWith('.js'))
  .map((name) => {
    const bytes = readFileSync(join(DIST, 'assets', name));
    return { name, raw: bytes.length, brotli: brotli(bytes), first: `assets/${name}` === first };
  })
  .sort((a, b) => Number(b.first) - Number(a.first) || b.brotli - a.brotli);

const width = Math.max(...scripts.map((s) => s.name.length));
for (const s of scripts) {
  const label = s.first ? 'first script' : 'chunk       ';
  console.log(`bundle: ${label} ${s.name.padEnd(width)}  ${kb(s.raw).padStart(9)} raw  ${kb(s.brotli).padStart(8)} Brotli`);
}
const total = scripts.reduce((sum, s) => sum + s.brotli, 0);
console.log(`bundle: ${scripts.length} scripts, ${kb(total)} Brotli in all`);
// The first script's bound: the splash shows once it alone is read.
const FIRST_BOUND = 72_000;
const firstScript = scripts.find((s) => s.first);
console.log(
  `bundle: first script ${firstScript.brotli.toLocaleString('en-US')} B Brotli against the bound of ${FIRST_BOUND.toLocaleString('en-US')} B: ratio ${(firstScript.brotli / FIRST_BOUND).toFixed(2)}`,
);
