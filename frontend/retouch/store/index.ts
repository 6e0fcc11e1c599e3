// useRetouchStore: one store made of slices, so each retouch tool adds its own.
import { create } from 'zustand';
import * as client from '../../shell/api/client';
import { API_BASE, CLIENT_HEADERS } from '../../shell/api/config';
import { registerUnsavedWork, useLutListStore, useQueueStore } from '../../shell/stores';
import { registerStoreReset } from '../../shell/stores/storeReset';
import { createCharacterFromImage } from '../../characters';
import { createLatest, hasUnsavedEdits, type FrameClock } from '../model';
import type { RetouchClient, RetouchDeps, RetouchNeighbours } from './deps';
import { createFaceSwapSlice, FACE_SWAP_DEFAULTS } from './faceSwapSlice';
import { createImageSlice, IMAGE_DEFAULTS } from './imageSlice';
import { createOperationSlice, OPERATION_DEFAULTS } from './operationsSlice';
import { browserPictureIO, type PictureIO } from './pictureIO';
import { createPixelJobs, inlinePixelPort, workerPixelPort, type PixelJobs } from './pixelJobs';
import { createPixelSlice, PIXEL_DEFAULTS } from './pixelSlice';
import { createToolSlice, TOOL_DEFAULTS } from './toolSlice';
import type { RetouchState } from './state';

export {
  FACE_SWAP_DEFAULTS,
  RETOUCH_IMAGE_ORIGIN,
  faceSwapRequest,
  videoFacesOrigin,
  videoTargetIndex,
  type FaceSwapTuning,
} from './faceSwapSlice';
export type { RetouchClient, RetouchNeighbours } from './deps';
export type { PictureIO } from './pictureIO';
export type { BrushShape, FaceSwapFields, RetouchState, ToneField } from './state';

export const RETOUCH_DEFAULTS = {
  ...IMAGE_DEFAULTS,
  ...TOOL_DEFAULTS,
  ...OPERATION_DEFAULTS,
  ...PIXEL_DEFAULTS,
  ...FACE_SWAP_DEFAULTS,
};

/** What a load keeps: the brush and the lists fetched once. */
const KEPT_ON_LOAD = ['brushMode', 'brushSize', 'restyleStyles', 'restyleCategory', 'restyleStrength', 'lutList'] as const;

function loadResetFields(): Partial<RetouchState> {
  const reset: Record<string, unknown> = { ...RETOUCH_DEFAULTS };
  for (const k of KEPT_ON_LOAD) delete reset[k];
  return reset as Partial<RetouchState>;
}

const lutUrl = (key: string) => new URL(`${API_BASE}/brisquel/luts/${encodeURIComponent(key)}`, location.href).href;

const pageNeighbours: RetouchNeighbours = {
  fetchLutText: (key) =>
    fetch(lutUrl(key), { headers: CLIENT_HEADERS }).then((r) => {
      if (!r.ok) throw new Error(`Failed to load LUT: ${key}`);
      return r.text();
    }),
  fetchLutList: () => useLutListStore.getState().load(),
  createCharacter: (image, shotNumber) => createCharacterFromImage(image, undefined, shotNumber),
  refreshOutputs: () => void useQueueStore.getState().refreshOutputs(),
  writeClipboard(png) {
    // A refused write (no permission, no user gesture) leaves the page's own copy.
    void (async () => {
      try {
        const blob = await (await fetch(png)).blob();
        await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
      } catch {
        // ignored
      }
    })();
  },
};

const animationFrames: FrameClock = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (id) => cancelAnimationFrame(id),
};

export interface RetouchStoreOptions {
  api?: RetouchClient;
  io?: PictureIO;
  jobs?: PixelJobs;
  clock?: FrameClock;
  neighbours?: Partial<RetouchNeighbours>;
}

export function createRetouchStore(options: RetouchStoreOptions = {}) {
  const neighbours = { ...pageNeighbours, ...options.neighbours };
  const io = options.io ?? browserPictureIO;
  // A page with workers does the pixel work in one; tests run it in their own thread.
  const port = options.io || typeof Worker === 'undefined' ? inlinePixelPort(io, neighbours.fetchLutText) : workerPixelPort();
  const deps: RetouchDeps = {
    ...neighbours,
    api: options.api ?? client,
    io,
    jobs: options.jobs ?? createPixelJobs(port, lutUrl),
    clock: options.clock ?? animationFrames,
    filmRenders: createLatest(),
    loadReset: loadResetFields,
  };
  return create<RetouchState>()((...a) => ({
    ...createImageSlice(deps)(...a),
    ...createToolSlice()(...a),
    ...createOperationSlice(deps)(...a),
    ...createPixelSlice(deps)(...a),
    ...createFaceSwapSlice(deps.api, deps.jobs.png)(...a),
  }));
}

export const useRetouchStore = registerStoreReset(createRetouchStore());

// A reload or Back would lose the edits not saved to the gallery: leaving asks first.
registerUnsavedWork(() => hasUnsavedEdits(useRetouchStore.getState()));
