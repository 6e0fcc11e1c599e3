// Option tables and small derivations shared by the Imagine and Animate panels.

export { parseSeed, queuedCount, queuedCountLabel } from '../shell/format';

export interface LabelledValue {
  value: string;
  label: string;
}

export const cameraAngles: readonly LabelledValue[] = [
  { value: 'default', label: 'Default' },
  { value: '', label: 'Auto' },
  { value: 'extreme close-up', label: 'Extreme CU' },
  { value: 'close-up', label: 'Close-up' },
  { value: 'medium close-up', label: 'Medium CU' },
  { value: 'medium shot', label: 'Medium' },
  { value: 'full body shot', label: 'Full Body' },
  { value: 'wide shot', label: 'Wide' },
  { value: 'extreme wide shot', label: 'Extreme Wide' },
  { value: 'low angle', label: 'Low Angle' },
  { value: 'high angle', label: 'High Angle' },
  { value: "bird's eye view", label: "Bird's Eye" },
  { value: 'dutch angle', label: 'Dutch Angle' },
  { value: 'over the shoulder', label: 'OTS' },
  { value: 'profile view', label: 'Profile' },
  { value: 'three quarter view', label: '3/4 View' },
];

export const imageAspectRatios: readonly string[] = ['9:21', '9:16', '2:3', '3:4', '1:1', '4:3', '3:2', '16:9', '21:9'];

export const videoAspectRatios: readonly string[] = ['21:9', '2:1', '16:9', '3:2', '4:3', '1:1', '3:4', '2:3', '9:16', '1:2', '9:21'];

export const videoDurations: readonly number[] = [3, 5, 8, 10, 12, 15, 20, 25, 30, 40];

export const cameraMovements: readonly LabelledValue[] = [
  { value: 'static', label: 'Static' },
  { value: 'dolly in', label: 'Dolly In' },
  { value: 'dolly out', label: 'Dolly Out' },
  { value: 'dolly left', label: 'Dolly Left' },
  { value: 'dolly right', label: 'Dolly Right' },
  { value: 'jib up', label: 'Jib Up' },
  { value: 'jib down', label: 'Jib Down' },
  { value: 'tracking shot', label: 'Tracking' },
  { value: 'crane shot', label: 'Crane' },
  { value: 'orbit', label: 'Orbit' },
  { value: 'push in', label: 'Push In' },
  { value: 'pull back reveal', label: 'Pull Back' },
  { value: 'zoom in', label: 'Zoom In' },
  { value: 'zoom out', label: 'Zoom Out' },
];

export const VIDEO_FPS = 24;

/** Preview box of a ratio key, its longer side 56 px, sides in whole pixels. */
export function ratioBox(key: string, longSide = 56): { width: number; height: number } {
  const [w, h] = key.split(':').map((p) => Number.parseFloat(p));
  if (!(w > 0) || !(h > 0)) return { width: longSide, height: longSide };
  return w >= h ? { width: longSide, height: Math.round((longSide * h) / w) } : { width: Math.round((longSide * w) / h), height: longSide };
}

/** Slider position of a ratio; unknown keys sit at the given fallback position. */
export function ratioIndex(ratios: readonly string[], key: string, fallback: number): number {
  const i = ratios.indexOf(key);
  return i < 0 ? fallback : i;
}
