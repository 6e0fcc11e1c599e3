// The pixel work that runs off the page's main thread, as plain requests: the same model
// functions run in the worker and, in tests, in the same thread.
import { renderFilmPasses, type BlurLayer, type FilmValues } from './film';
import type { CubeTable } from './lut3d';
import { applyLut3D } from './lut3d';
import type { PixelBuffer } from './pixels';
import { applyToneChannels, toneCanvasFilter, type ToneValues } from './tone';

export type PixelRequest = { op: 'lut'; lutKey: string } | { op: 'tone'; tone: ToneValues } | { op: 'film'; film: FilmValues };

/** What needs a 2-D context: the canvas filter (tone's CSS functions, the film's blur). */
export interface CanvasPasses {
  filtered(image: PixelBuffer, filter: string): PixelBuffer;
  blur: BlurLayer;
}

/** Runs one request on decoded pixels; a table request gets its parsed table handed in. */
export function runPixelRequest(request: PixelRequest, image: PixelBuffer, canvas: CanvasPasses, table?: CubeTable): PixelBuffer {
  switch (request.op) {
    case 'lut':
      if (!table) throw new Error(`No table for ${request.lutKey}`);
      applyLut3D(image.data, table);
      return image;
    case 'tone': {
      const filter = toneCanvasFilter(request.tone);
      return applyToneChannels(filter === 'none' ? image : canvas.filtered(image, filter), request.tone);
    }
    case 'film':
      return renderFilmPasses(image, request.film, canvas.blur);
  }
}

/** A picture request as it crosses to the worker: the picture goes as a PNG data address. */
export interface PixelMessage {
  id: number;
  image: string;
  request: PixelRequest;
  /** Where a table request's .cube text is served. */
  lutUrl?: string;
}

export type PixelReply = { id: number; image: string } | { id: number; error: string };
