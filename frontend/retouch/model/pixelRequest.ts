// The pixel work that runs off the page's main thread, as plain requests: the same model
// functions run in the worker and, in tests, in the same thread.
import { floodFill, magicWandSelect, type WandMode } from './fill';
import { renderFilmPasses, type BlurLayer, type FilmValues } from './film';
import { applyLut3D, type CubeTable, type LutPass } from './lut3d';
import type { Picture } from './picture';
import type { PixelBuffer } from './pixels';
import type { MaskSelection } from './selection';
import { applyToneChannels, toneCanvasFilter, type ToneValues } from './tone';

/** Requests that answer a new picture. */
export type PictureRequest =
  | { op: 'lut'; lutKey: string }
  | { op: 'tone'; tone: ToneValues }
  | { op: 'film'; film: FilmValues }
  | { op: 'fill'; x: number; y: number; color: string; opacity: number; tolerance: number }
  | { op: 'resize'; width: number; height: number };

export interface WandRequest {
  op: 'wand';
  x: number;
  y: number;
  tolerance: number;
  contiguous: boolean;
  previous: MaskSelection | null;
  mode: WandMode;
}

/** The picture as a PNG, for when it leaves the page. */
export interface PngRequest {
  op: 'png';
}

/** Encoded image bytes (a server answer) decoded into a picture; it takes no picture in. */
export interface DecodeRequest {
  op: 'decode';
  base64: string;
}

export type PixelRequest = PictureRequest | WandRequest | PngRequest | DecodeRequest;

/** Requests a newer one of their kind never takes the place of: each one's answer is wanted. */
export const KEPT_OPS: readonly PixelRequest['op'][] = ['png', 'decode'];

/** What a request answers: a picture, the wand's mask bytes, or the PNG's base64 text. */
export type PixelResultOf<R extends PixelRequest> = R extends WandRequest ? Uint8Array : R extends PngRequest ? string : Picture;
export type PixelResult = Picture | Uint8Array | string;

/** What needs a 2-D context: the canvas filter (tone's CSS functions, the film's blur) and scaling. */
export interface CanvasPasses {
  filtered(image: PixelBuffer, filter: string): PixelBuffer;
  /** The pixels drawn scaled to width×height with the canvas's default smoothing. */
  scaled(image: PixelBuffer, width: number, height: number): PixelBuffer;
  blur: BlurLayer;
}

/**
 * Runs one picture request on decoded pixels; a table request gets its parsed table handed
 * in, and the table pass to run it with where a faster one than applyLut3D is at hand.
 */
export function runPixelRequest(
  request: PictureRequest,
  image: PixelBuffer,
  canvas: CanvasPasses,
  table?: CubeTable,
  lutPass: LutPass = applyLut3D,
): PixelBuffer {
  switch (request.op) {
    case 'lut':
      if (!table) throw new Error(`No table for ${request.lutKey}`);
      lutPass(image.data, table);
      return image;
    case 'tone': {
      const filter = toneCanvasFilter(request.tone);
      return applyToneChannels(filter === 'none' ? image : canvas.filtered(image, filter), request.tone);
    }
    case 'film':
      return renderFilmPasses(image, request.film, canvas.blur);
    case 'fill':
      return floodFill(image, request.x, request.y, request.color, request.opacity, request.tolerance);
    case 'resize':
      return canvas.scaled(image, request.width, request.height);
  }
}

export const runWandRequest = (r: WandRequest, image: PixelBuffer) =>
  magicWandSelect(image, r.x, r.y, r.tolerance, r.contiguous, r.previous, r.mode);

/** A request with the picture it works on (an ImageBitmap in the page; none for a decode). */
export interface PixelMessage {
  id: number;
  image?: Picture;
  request: PixelRequest;
  /** Where a table request's .cube text is served. */
  lutUrl?: string;
}

export type PixelReply = { id: number; result: PixelResult } | { id: number; error: string };

/**
 * A request as it crosses to the worker. The worker keeps the pixels of the pictures it
 * was sent or made, by key, so a picture it holds goes as its key alone: copying a large
 * bitmap into the message would hold the page's main thread.
 */
export interface WorkerMessage extends PixelMessage {
  /** The key of the picture worked on; `image` comes too when the worker may not hold it. */
  key?: number;
  /** The key the worker keeps a picture it answers under. */
  resultKey: number;
}

/** The worker's answer; `missing` asks for the message again with its picture (it let the pixels go). */
export type WorkerReply = PixelReply | { id: number; missing: true };
