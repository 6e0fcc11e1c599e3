// applyLut3D run by the WebAssembly kernel built from lut3d.c: the same bytes, faster.
// Pixels go through the kernel's memory a chunk at a time, so it stays small.
import { applyLut3D, PRECOMPUTED_RED_MAX_SIZE, type CubeTable, type LutPass } from './lut3d';

interface Kernel {
  memory: WebAssembly.Memory;
  __heap_base: WebAssembly.Global;
  lut3d_red_step(table: number, size: number, out: number): void;
  lut3d_apply_red(pixels: number, bytes: number, redStep: number, size: number): void;
  lut3d_apply_table(pixels: number, bytes: number, table: number, size: number): void;
}

const CHUNK_BYTES = 1 << 20;
const align = (at: number) => Math.ceil(at / 16) * 16;

/** The pass from the kernel's bytes; null where the engine can't run it (no SIMD). */
export async function lut3dWasmPass(bytes: BufferSource): Promise<LutPass | null> {
  let kernel: Kernel;
  try {
    kernel = (await WebAssembly.instantiate(bytes)).instance.exports as unknown as Kernel;
  } catch {
    return null;
  }
  const { memory } = kernel;
  const base = align(kernel.__heap_base.value as number);
  // The table last prepared, and where its parts sit in the kernel's memory.
  let prepared: CubeTable | null = null;
  let tableAt = 0;
  let redAt = 0;
  let chunkAt = 0;

  /** False where the memory for the table can't be had: applyLut3D runs then. */
  function prepare(lut: CubeTable): boolean {
    const n = lut.size;
    tableAt = base;
    redAt = align(tableAt + lut.table.byteLength);
    const precomputed = n <= PRECOMPUTED_RED_MAX_SIZE;
    chunkAt = align(redAt + (precomputed ? 256 * n * n * 4 * 8 : 0));
    const needed = chunkAt + CHUNK_BYTES - memory.buffer.byteLength;
    try {
      if (needed > 0) memory.grow(Math.ceil(needed / 65536));
    } catch {
      prepared = null;
      return false;
    }
    new Float32Array(memory.buffer, tableAt, lut.table.length).set(lut.table);
    if (precomputed) kernel.lut3d_red_step(tableAt, n, redAt);
    prepared = lut;
    return true;
  }

  return (pixels, lut, into = pixels) => {
    if (prepared !== lut && !prepare(lut)) return applyLut3D(pixels, lut, into);
    const n = lut.size;
    const chunk = new Uint8Array(memory.buffer, chunkAt, CHUNK_BYTES);
    const bytes = new Uint8Array(pixels.buffer, pixels.byteOffset, pixels.length);
    const out = new Uint8Array(into.buffer, into.byteOffset, into.length);
    for (let at = 0; at < bytes.length; at += CHUNK_BYTES) {
      const end = Math.min(at + CHUNK_BYTES, bytes.length);
      chunk.set(bytes.subarray(at, end));
      if (n <= PRECOMPUTED_RED_MAX_SIZE) kernel.lut3d_apply_red(chunkAt, end - at, redAt, n);
      else kernel.lut3d_apply_table(chunkAt, end - at, tableAt, n);
      out.set(chunk.subarray(0, end - at), at);
    }
    return into;
  };
}
