// applyLut3D throughput in node on a 12-megapixel picture, beside ffmpeg's lut3d
// (8-bit, trilinear, one thread) on the same pixels and table. Medians over RUNS runs.
// ffmpeg's figure is its run with lut3d minus the same run with a pass-through filter,
// so reading and writing the raw frame are not counted against it.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { HEIGHT, WIDTH, ffmpegSeconds, loadModel, lookCube, median, picture, toRgba } from './lutShared.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 7);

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
