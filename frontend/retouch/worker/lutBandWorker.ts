// A helper of the pixel worker: runs the table pass on the band of rows it is sent and
// hands the band back. It keeps the last table, so its prepared form is reused.
import { applyLut3D, type CubeTable, type LutPass } from '../model/lut3d';
import type { BandMessage, BandReply } from '../model/lutBands';
import { lut3dWasmPass } from '../model/lut3dWasm';

interface BandScope {
  onmessage: ((event: MessageEvent<BandMessage | { kernelUrl: string }>) => void) | null;
  postMessage(reply: BandReply, transfer?: Transferable[]): void;
}
const scope = self as unknown as BandScope;

let pass: Promise<LutPass> = Promise.resolve(applyLut3D);
let kept: { key: string; table: CubeTable } | null = null;

scope.onmessage = async ({ data }) => {
  if ('kernelUrl' in data) {
    // Without the kernel (no WebAssembly SIMD) applyLut3D runs.
    pass = fetch(data.kernelUrl)
      .then((answer) => answer.arrayBuffer())
      .then(lut3dWasmPass)
      .then((wasm) => wasm ?? applyLut3D)
      .catch(() => applyLut3D);
    await pass;
    scope.postMessage({ ready: true });
    return;
  }
  try {
    if (kept?.key !== data.tableKey) kept = { key: data.tableKey, table: data.table };
    const pixels = (await pass)(data.pixels, kept.table);
    scope.postMessage({ id: data.id, pixels }, [pixels.buffer as ArrayBuffer]);
  } catch (err) {
    scope.postMessage({ id: data.id, error: err instanceof Error ? err.message : String(err) });
  }
};
