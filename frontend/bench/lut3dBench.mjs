// applyLut3D throughput in node on a 12-megapixel picture, beside ffmpeg's lut3d
// (8-bit, trilinear, one thread) on the same pixels and table. Medians over RUNS runs.
// ffmpeg's figure is its run with lut3d minus the same run with a pass-through filter,
// so reading and writing the raw frame are not counted against it.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import ts from 'typescript';

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const WIDTH = 4000;
const HEIGHT = 3000;
const MODEL = resolve(import.meta.dirname, '..', 'retouch', 'model');

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

/** The model's modules as plain ES modules in a scratch folder (node runs no TypeScript). */
async function loadModel(dir) {
  const out = join(dir, 'model');
  mkdirSync(out);
  for (const name of ['cube', 'lut3d', 'random']) {
    const source = readFileSync(join(MODEL, `${name}.ts`), 'utf8');
    const { outputText } = ts.transpileModule(source, {
      compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
    });
    writeFileSync(join(out, `${name}.mjs`), outputText.replace(/from '\.\/(\w+)'/g, "from './$1.mjs'"));
  }
  const load = (name) => import(pathToFileURL(join(out, `${name}.mjs`)).href);
  return { ...(await load('cube')), ...(await load('lut3d')), ...(await load('random')) };
}

/** A size-33 graded look, written as a .cube file. */
function lookCube(parkMillerRandom) {
  const rnd = parkMillerRandom(3);
  const n = 33;
  const rows = [];
  for (let b = 0; b < n; b++)
    for (let g = 0; g < n; g++)
      for (let r = 0; r < n; r++) {
        const [x, y, z] = [r / (n - 1), g / (n - 1), b / (n - 1)];
        rows.push(
          [Math.pow(x, 0.8) * 1.05 - 0.02 + 0.04 * (rnd() - 0.5), 0.1 + 0.8 * y + 0.05 * Math.sin(6 * z), z * z * 0.9 + 0.1 * x * y]
            .map((v) => v.toFixed(6))
            .join(' '),
        );
      }
  return ['TITLE "bench"', `LUT_3D_SIZE ${n}`, ...rows, ''].join('\n');
}

/** A photo-like picture: smooth gradients with seeded noise, so neighbours rarely repeat. */
function picture(parkMillerRandom) {
  const rnd = parkMillerRandom(11);
  const rgb = new Uint8Array(WIDTH * HEIGHT * 3);
  for (let y = 0; y < HEIGHT; y++)
    for (let x = 0; x < WIDTH; x++) {
      const p = (y * WIDTH + x) * 3;
      rgb[p] = (x * 255) / WIDTH + rnd() * 24;
      rgb[p + 1] = (y * 255) / HEIGHT + rnd() * 24;
      rgb[p + 2] = ((x + y) * 127) / (WIDTH + HEIGHT) + 64 + rnd() * 24;
    }
  return rgb;
}

function toRgba(rgb) {
  const rgba = new Uint8ClampedArray(WIDTH * HEIGHT * 4);
  for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
    rgba[j] = rgb[i];
    rgba[j + 1] = rgb[i + 1];
    rgba[j + 2] = rgb[i + 2];
    rgba[j + 3] = 255;
  }
  return rgba;
}

function ffmpegSeconds(rawPath, filter) {
  const started = process.hrtime.bigint();
  const run = spawnSync('ffmpeg', [
    '-v',
    'error',
    '-threads',
    '1',
    '-filter_threads',
    '1',
    '-f',
    'rawvideo',
    '-pix_fmt',
    'rgb24',
    '-s',
    `${WIDTH}x${HEIGHT}`,
    '-i',
    rawPath,
    '-vf',
    filter,
    '-f',
    'rawvideo',
    '-pix_fmt',
    'rgb24',
    '-y',
    '/dev/null',
  ]);
  if (run.status !== 0) throw new Error(`ffmpeg failed: ${run.stderr}`);
  return Number(process.hrtime.bigint() - started) / 1e9;
}

const dir = mkdtempSync(join(tmpdir(), 'lut3d-bench-'));
try {
  const { parseCubeLut, applyLut3D, parkMillerRandom } = await loadModel(dir);
  const cube = lookCube(parkMillerRandom);
  const cubePath = join(dir, 'look.cube');
  writeFileSync(cubePath, cube);
  const lut = parseCubeLut(cube);
  const rgb = picture(parkMillerRandom);
  const rawPath = join(dir, 'picture.rgb');
  writeFileSync(rawPath, rgb);
  const source = toRgba(rgb);
  const megapixels = (WIDTH * HEIGHT) / 1e6;

  const ours = [];
  const tool = [];
  applyLut3D(source.slice(), lut); // warm-up: let the engine optimise first
  // Interleaved, so a busy machine weighs on both sides alike.
  for (let i = 0; i < RUNS; i++) {
    const pixels = source.slice();
    const started = process.hrtime.bigint();
    applyLut3D(pixels, lut);
    ours.push(Number(process.hrtime.bigint() - started) / 1e9);
    tool.push(ffmpegSeconds(rawPath, `lut3d=file=${cubePath}:interp=trilinear`) - ffmpegSeconds(rawPath, 'null'));
  }
  const oursRate = megapixels / median(ours);
  const toolRate = megapixels / median(tool);
  console.log(
    `applyLut3D (node ${process.version}, ${WIDTH}x${HEIGHT}, size 33): median ${(median(ours) * 1000).toFixed(1)} ms, ${oursRate.toFixed(1)} MP/s (min ${(Math.min(...ours) * 1000).toFixed(1)}, max ${(Math.max(...ours) * 1000).toFixed(1)} ms, ${RUNS} runs)`,
  );
  console.log(`ffmpeg lut3d (8-bit, trilinear, 1 thread): median ${(median(tool) * 1000).toFixed(1)} ms, ${toolRate.toFixed(1)} MP/s`);
  console.log(`ratio applyLut3D / ffmpeg: ${(oursRate / toolRate).toFixed(2)}`);
} finally {
  rmSync(dir, { recursive: true, force: true });
}
