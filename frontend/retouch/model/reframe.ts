// Reframe geometry: target sizes, the fitted source and its offsets, the preview's scale.
import type { Point, Size } from './brush';

export const REFRAME_TARGET_SIZES: Readonly<Record<string, Size>> = {
  '16:9': { width: 1280, height: 720 },
  '9:16': { width: 720, height: 1280 },
  '1:1': { width: 1024, height: 1024 },
  '21:9': { width: 1280, height: 544 },
  '4:3': { width: 1024, height: 768 },
  '9:21': { width: 544, height: 1280 },
  '3:4': { width: 768, height: 1024 },
  '2:1': { width: 1280, height: 640 },
  '3:2': { width: 1152, height: 768 },
  '1:2': { width: 640, height: 1280 },
  '2:3': { width: 768, height: 1152 },
};

export const REFRAME_ASPECT_ORDER = ['9:21', '1:2', '9:16', '2:3', '3:4', '1:1', '4:3', '3:2', '16:9', '2:1', '21:9'] as const;

export const REFRAME_ANCHORS: readonly { x: number; y: number; title: string }[] = [
  { x: 0, y: 0, title: 'top-left' },
  { x: 0.5, y: 0, title: 'top-center' },
  { x: 1, y: 0, title: 'top-right' },
  { x: 0, y: 0.5, title: 'mid-left' },
  { x: 0.5, y: 0.5, title: 'center' },
  { x: 1, y: 0.5, title: 'mid-right' },
  { x: 0, y: 1, title: 'bottom-left' },
  { x: 0.5, y: 1, title: 'bottom-center' },
  { x: 1, y: 1, title: 'bottom-right' },
];

/** Any other key counts as 1024 × 1024. */
export function reframeTargetSize(aspect: string): Size {
  return Object.hasOwn(REFRAME_TARGET_SIZES, aspect) ? REFRAME_TARGET_SIZES[aspect] : REFRAME_TARGET_SIZES['1:1'];
}

/** The source fitted into the target (enlarged when smaller). */
export function reframeFit(source: Size, target: Size): Size {
  const scale = Math.min(target.width / source.width, target.height / source.height);
  return { width: Math.round(source.width * scale), height: Math.round(source.height * scale) };
}

/** The source's top-left corner inside the target, in target pixels, for an anchor in 0..1. */
export function reframeOffsets(aspect: string, anchor: Point, source: Size): Point {
  const target = reframeTargetSize(aspect);
  const fit = reframeFit(source, target);
  return { x: Math.round(anchor.x * (target.width - fit.width)), y: Math.round(anchor.y * (target.height - fit.height)) };
}

/** Preview scale of the target frame within the canvas area (16 px margin), never above 1. */
export function reframePreviewScale(area: Size, target: Size): number {
  return Math.min((area.width - 32) / target.width, (area.height - 32) / target.height, 1);
}

/** Offsets while dragging the source in the preview; not clamped, the source may leave the frame. */
export function reframeDragOffsets(start: Point, movement: Point, k: number): Point {
  const scale = k > 0 ? k : 1;
  return { x: Math.round(start.x + movement.x / scale), y: Math.round(start.y + movement.y / scale) };
}
