// What the look-up-table benchmarks share: the model's modules as plain ES modules, a
// graded size-33 table, a photo-like 12-megapixel picture, and ffmpeg's lut3d timing.
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import ts from 'typescript';

export const WIDTH = 4000;
export const HEIGHT = 3000;
const MODEL = resolve(import.meta.dirname, '..', 'retouch', 'model');

/**
 * The model's modules (or, as 'worker/name', a worker's) transpiled for a browser or node,
 * side by side: file name → code.
 */
export function modelSources(names = ['cube', 'lut3d', 'random']) {
  return Object.fromEntries(
    names.map((name) => {
      const { outputText } = ts.transpileModule(
        readFileSync(join(MODEL, '..', name.startsWith('worker/') ? '' : 'model', `${name}.ts`), 'utf8'),
        {
          compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
        },
      );
      return [`${name.replace('worker/', '')}.mjs`, outputText.replace(/from '(?:\.\.\/model)?\.?\/(\w+)'/g, "from './$1.mjs'")];
    }),
  );
}

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

/** The model's modules as plain ES modules in a scratch folder (node runs no TypeScript). */
export async function loadModel(dir) {
  const out = join(dir, 'model');
  mkdirSync(out);
  const names = ['cube', 'lut3d', 'lut3dWasm', 'random'];
  for (const [file, code] of Object.entries(modelSources(names))) writeFileSync(join(out, file), code);
  const modules = await Promise.all(names.map((name) => import(pathToFileURL(join(out, `${name}.mjs`)).href)));
  return Object.assign({}, ...modules);
}

/** A size-33 graded look, written as a .cube file. */
export function lookCube(parkMillerRandom) {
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
export function picture(parkMillerRandom) {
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

export function toRgba(rgb) {
  const rgba = new Uint8ClampedArray(WIDTH * HEIGHT * 4);
  for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
    rgba[j] = rgb[i];
    rgba[j + 1] = rgb[i + 1];
    rgba[j + 2] = rgb[i + 2];
    rgba[j + 3] = 255;
  }
  return rgba;
}

export function ffmpegSeconds(rawPath, filter) {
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
