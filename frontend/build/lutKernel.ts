// Vite plugin that compiles the table pass's C kernel to WebAssembly beside its source
// before anything is bundled or tested, when the source is newer than the module.
import { execFileSync } from 'node:child_process';
import { existsSync, statSync } from 'node:fs';
import type { Plugin } from 'vite';

/** Exact only without fused multiply-add or fast-math: the kernel must match the TypeScript pass. */
const FLAGS = ['--target=wasm32', '-O3', '-msimd128', '-ffp-contract=off', '-ffreestanding', '-nostdlib', '-Wl,--no-entry'];
const EXPORTS = ['lut3d_red_step', 'lut3d_apply_red', 'lut3d_apply_table', '__heap_base'];

export function compileLutKernel(source: string, output: string) {
  if (existsSync(output) && statSync(output).mtimeMs >= statSync(source).mtimeMs) return;
  try {
    execFileSync('clang-14', [...FLAGS, ...EXPORTS.map((name) => `-Wl,--export=${name}`), '-o', output, source], { stdio: 'pipe' });
  } catch (err) {
    const stderr = (err as { stderr?: Buffer }).stderr?.toString() ?? String(err);
    throw new Error(`The table kernel did not compile (clang-14 and lld-14 come with scripts/install.sh):\n${stderr}`, { cause: err });
  }
}

export function lutKernel(source: string, output: string): Plugin {
  return {
    name: 'ostrelo-lut-kernel',
    configResolved: () => compileLutKernel(source, output),
  };
}
