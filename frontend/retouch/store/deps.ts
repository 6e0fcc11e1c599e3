// What the retouch store needs from outside: the server, the picture codec, the frame
// clock of the film look and the neighbours it reports to. Tests hand in fakes.
import type * as client from '../../shell/api/client';
import type { FrameClock, Latest } from '../model';
import type { PictureIO } from './pictureIO';
import type { PixelJobs } from './pixelJobs';
import type { RetouchState } from './state';

export type RetouchClient = Pick<
  typeof client,
  | 'loadBrisquelImage'
  | 'uploadBrisquelImage'
  | 'postBrisquelEdit'
  | 'postBrisquelMultiRef'
  | 'postBrisquelRestyle'
  | 'postBrisquelReframe'
  | 'postBrisquelZoomOut'
  | 'postBrisquelZoomScale'
  | 'postRemoveBackground'
  | 'postDetectFaces'
  | 'postFaceSwap'
  | 'postFaceSwapVideo'
  | 'postBrisquelSave'
  | 'fetchRestyleStyles'
  | 'postSmartSelect'
>;

export interface RetouchNeighbours {
  /** The .cube text of a table; rejects on a failed request. */
  fetchLutText(key: string): Promise<string>;
  /** The table list; rejects on a failed request. */
  fetchLutList(): Promise<{ key: string; label: string }[]>;
  createCharacter(imageBase64: string, shotNumber: number): Promise<unknown>;
  refreshOutputs(): void;
  writeClipboard(png: string): void;
}

export interface RetouchDeps extends RetouchNeighbours {
  api: RetouchClient;
  io: PictureIO;
  /** Tables, tone Apply, the film look, fill, wand, resize and PNG encoding, off the main thread. */
  jobs: PixelJobs;
  clock: FrameClock;
  /** Film renders still running are dropped once the picture changes. */
  filmRenders: Latest;
  /** The fields a load resets (everything but the kept tool settings and lists). */
  loadReset(): Partial<RetouchState>;
}
