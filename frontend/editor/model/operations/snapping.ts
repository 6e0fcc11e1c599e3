import { timeEpsilon } from '../clipTime';
import type { EditorClip } from '../records';

export const snapThresholdSeconds = 0.2;

export interface SnapTargets {
  enabled: boolean;
  playhead: number;
  clips: readonly EditorClip[];
  inPoint: number | null;
  outPoint: number | null;
}

/**
 * The nearest snap point within the threshold: the playhead, every clip's start and end (the
 * dragged clip's too), the in and the out point. An earlier candidate wins a tie.
 */
export function snapToEdge(time: number, targets: SnapTargets): number {
  if (!targets.enabled) return time;
  let best = time;
  let limit = snapThresholdSeconds;
  const consider = (candidate: number | null) => {
    if (candidate === null) return;
    const distance = Math.abs(candidate - time);
    // Exactly at the limit is out, even when float noise puts it a hair inside.
    if (distance < limit - timeEpsilon) {
      best = candidate;
      limit = distance;
    }
  };
  consider(targets.playhead);
  for (const clip of targets.clips) {
    consider(clip.startTime);
    consider(clip.startTime + clip.duration);
  }
  consider(targets.inPoint);
  consider(targets.outPoint);
  return best;
}
