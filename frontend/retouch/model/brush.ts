// Brush geometry: sizes, stamps along a stroke, spray dots and the display/natural spaces.
import { clamp } from './pixels';

export interface Point {
  x: number;
  y: number;
}

export const MIN_BRUSH_SIZE = 10;
export const MAX_BRUSH_SIZE = 500;

export const clampBrushSize = (size: number) => clamp(size, MIN_BRUSH_SIZE, MAX_BRUSH_SIZE);

/** One wheel notch: away from the user enlarges by max(5, 10 %). */
export function wheelBrushSize(size: number, deltaY: number): number {
  const step = Math.max(5, Math.round(0.1 * size));
  return clampBrushSize(size - Math.sign(deltaY) * step);
}

/** A brush of `size` display pixels, as a radius in natural pixels. */
export const stampRadius = (brushSize: number, rx: number) => (brushSize / 2) * rx;

/**
 * Stamps from one pointer position to the next, at most half the radius apart, so a
 * fast stroke leaves no gaps. `from` was stamped already; `to` is the last point.
 */
export function strokeStamps(from: Point, to: Point, radius: number): Point[] {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  const spacing = radius / 2;
  const steps = spacing > 0 ? Math.max(1, Math.ceil(Math.hypot(dx, dy) / spacing)) : 1;
  const out: Point[] = [];
  for (let i = 1; i <= steps; i++) out.push({ x: from.x + (dx * i) / steps, y: from.y + (dy * i) / steps });
  return out;
}

export interface SprayDot extends Point {
  radius: number;
}

/** Dots of one spray stamp around `at`: for each, an angle then a distance are drawn. */
export function sprayDots(at: Point, radius: number, random: () => number = Math.random): SprayDot[] {
  const count = Math.max(10, Math.round(1.5 * radius));
  const dot = Math.max(1, 0.04 * radius);
  return Array.from({ length: count }, () => {
    const angle = random() * 2 * Math.PI;
    const dist = random() * radius;
    return { x: at.x + Math.cos(angle) * dist, y: at.y + Math.sin(angle) * dist, radius: dot };
  });
}

export interface Size {
  width: number;
  height: number;
}

/** The shown size of the picture in its wrapper (16 px margin each side); never enlarged. */
export function displaySize(natural: Size, wrapper: Size): Size {
  const s = Math.min(1, (wrapper.width - 32) / natural.width, (wrapper.height - 32) / natural.height);
  return { width: Math.round(natural.width * s), height: Math.round(natural.height * s) };
}

/** A pointer position as natural pixels of the picture, from the canvas's on-page box. */
export function naturalPoint(client: Point, canvasBox: Point, natural: Size, display: Size): Point {
  return {
    x: (client.x - canvasBox.x) * (natural.width / display.width),
    y: (client.y - canvasBox.y) * (natural.height / display.height),
  };
}
