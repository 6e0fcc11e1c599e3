// The table pass in node on a 12-megapixel picture, beside ffmpeg's lut3d (8-bit,
// trilinear, one thread) on the same pixels and table: the WebAssembly kernel on one
// thread, as each of the pixel worker's bands runs it, and applyLut3D, the fallback where
// the engine has no WebAssembly SIMD. Medians over BENCH_RUNS interleaved runs. The banded
// pass over several workers is timed in Chromium by retouchBench.mjs.
// ffmpeg's figure is its run with lut3d minus the same run with a pass-through filter,
// so reading and writing the raw frame are not counted against it.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { HEIGHT, WIDTH, ffmpegSeconds, loadModel, lookCube, median, picture, toRgba } from './lutShared.mjs';

const RUNS = Math.max(5, Number(process.env.BENCH_RUNS ?? 7));
const kernel = readFileSync(join(import.meta.dirname, '..', 'retouch', 'model', 'lut3d.wasm'));

const dir = mkdtempSync(join(tmpdir(), 'lut3d-bench-'));
try {
  const { parseCubeLut, applyLut3D, lut3dWasmPass, parkMillerRandom } = await loadModel(dir);
  const wasmPass = await lut3dWasmPass(kernel);
  if (!wasmPass) throw new Error('The WebAssembly table pass did not load');
  const cube = lookCube(parkMillerRandom);
  const cubePath = join(dir, 'look.cube');
  writeFileSync(cubePath, cube);
  const lut = parseCubeLut(cube);
  const rgb = picture(parkMillerRandom);
  const rawPath = join(dir, 'picture.rgb');
  writeFileSync(rawPath, rgb);
  const source = toRgba(rgb);
  const megapixels = (WIDTH * HEIGHT) / 1e6;

  const timed = (pass) => {
    const pixels = source.slice();
    const started = process.hrtime.bigint();
    pass(pixels, lut);
    return Number(process.hrtime.bigint() - started) / 1e9;
  };
  const wasm = [];
  const fallback = [];
  const tool = [];
  // Warm-up: let the engine optimise first.
  timed(wasmPass);
  timed(applyLut3D);
  // Interleaved, so a busy machine weighs on all sides alike.
  for (let i = 0; i < RUNS; i++) {
    wasm.push(timed(wasmPass));
    tool.push(ffmpegSeconds(rawPath, `lut3d=file=${cubePath}:interp=trilinear`) - ffmpegSeconds(rawPath, 'null'));
    fallback.push(timed(applyLut3D));
  }
  const rate = (times) => megapixels / median(times);
  const line = (what, times) =>
    `${what}: median ${(median(times) * 1000).toFixed(1)} ms, ${rate(times).toFixed(1)} MP/s (min ${(Math.min(...times) * 1000).toFixed(1)}, max ${(Math.max(...times) * 1000).toFixed(1)} ms)`;
  console.log(`node ${process.version}, ${WIDTH}x${HEIGHT}, size 33, ${RUNS} runs`);
  console.log(line('applyLut3D, the fallback without WebAssembly SIMD', fallback));
  console.log(`ratio applyLut3D (fallback) / ffmpeg: ${(rate(fallback) / rate(tool)).toFixed(2)}`);
  console.log(line('ffmpeg lut3d (8-bit, trilinear, 1 thread), the reference', tool));
  console.log(line("table pass, WebAssembly on one thread (the worker's kernel)", wasm));
  console.log(
    `table pass, WebAssembly on one thread: median ${(median(wasm) * 1000).toFixed(1)} ms; reference ffmpeg lut3d, 1 thread: ` +
      `median ${(median(tool) * 1000).toFixed(1)} ms; ratio ${(rate(wasm) / rate(tool)).toFixed(2)}`,
  );
} finally {
  rmSync(dir, { recursive: true, force: true });
}
