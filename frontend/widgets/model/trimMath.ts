// Trim arithmetic in whole tenths of a second. Working in integers keeps the
// selection's invariant exact: 0 <= start, end <= span, end - start >= minimum
// whenever the span allows it (floats would reject 1.1..4.1 with a 3 s minimum).

/** A chosen part of a source, in seconds. */
export interface Trim {
  start: number;
  end: number;
}

/** Reads "12.5", "12.5s", "1:30" or "2:05.5s" as seconds; null when unreadable. */
export function parseTimeInput(text: string): number | null {
  let t = text.trim();
  if (t.endsWith('s')) t = t.slice(0, -1);
  if (t.includes(':')) {
    const parts = t.split(':');
    if (parts.length !== 2) return null;
    const minutes = parseFloat(parts[0]);
    const seconds = parseFloat(parts[1]);
    if (Number.isNaN(minutes) || Number.isNaN(seconds)) return null;
    return minutes * 60 + seconds;
  }
  const value = parseFloat(t);
  return Number.isNaN(value) ? null : value;
}

export interface TrimBounds {
  /** Last selectable tenth: the span rounded down, so the end never passes the video. */
  spanT: number;
  minT: number;
}

export interface TrimSelection {
  startT: number;
  endT: number;
}

const EPS = 1e-6;

export function trimBounds(videoDuration: number, maxClip: number, minDuration: number): TrimBounds {
  const span = Math.min(videoDuration, maxClip);
  const spanT = Number.isFinite(span) && span > 0 ? Math.floor(span * 10 + EPS) : 0;
  const minT = Math.max(0, Math.ceil(minDuration * 10 - EPS));
  return { spanT, minT };
}

export function toTenths(seconds: number): number {
  return Math.round(seconds * 10);
}

export function fromTenths(tenths: number): number {
  return tenths / 10;
}

export function formatTenths(tenths: number): string {
  return fromTenths(tenths).toFixed(1);
}

export function initialSelection(bounds: TrimBounds): TrimSelection {
  return { startT: 0, endT: bounds.spanT };
}

export function clampStart(value: number, sel: TrimSelection, bounds: TrimBounds): TrimSelection {
  const startT = Math.max(0, Math.min(toTenths(value), sel.endT - bounds.minT));
  return { startT, endT: sel.endT };
}

export function clampEnd(value: number, sel: TrimSelection, bounds: TrimBounds): TrimSelection {
  const endT = Math.min(bounds.spanT, Math.max(toTenths(value), sel.startT + bounds.minT));
  return { startT: sel.startT, endT };
}

/** A video shorter than the minimum can only be taken whole. */
export function takenWhole(bounds: TrimBounds): boolean {
  return bounds.spanT > 0 && bounds.spanT < bounds.minT;
}

export function selectionLongEnough(sel: TrimSelection, bounds: TrimBounds): boolean {
  if (takenWhole(bounds)) return sel.startT === 0 && sel.endT === bounds.spanT;
  return sel.endT - sel.startT >= bounds.minT;
}

/** Percent position of a tenth on the timeline; 0 when the span is empty. */
export function percentOf(tenths: number, bounds: TrimBounds, fallback: number): number {
  return bounds.spanT > 0 ? (tenths / bounds.spanT) * 100 : fallback;
}

/** Pointer x to seconds along the timeline. */
export function pointerToSeconds(x: number, left: number, width: number, bounds: TrimBounds): number {
  const fraction = width > 0 ? Math.min(1, Math.max(0, (x - left) / width)) : 0;
  return fraction * fromTenths(bounds.spanT);
}

/** maxClip as a plain number for the long-video hint ("60", "7.5"). */
export function plainNumber(n: number): string {
  return String(n);
}
