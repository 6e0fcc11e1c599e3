import { collectLinkedClips } from '../links';
import type { EditState } from '../records';

/**
 * Deletes the clips with their link groups and closes the gaps they leave: every remaining clip
 * moves left by the lengths of the deleted clips on its track that started before it.
 */
export function rippleDelete<S extends EditState>(s: S, ids: Iterable<string>): S {
  const deleted = collectLinkedClips(ids, s.clips);
  const gone = s.clips.filter((clip) => deleted.has(clip.id));
  const clips = s.clips
    .filter((clip) => !deleted.has(clip.id))
    .map((clip) => {
      const shift = gone
        .filter((d) => d.trackIndex === clip.trackIndex && d.startTime < clip.startTime)
        .reduce((sum, d) => sum + d.duration, 0);
      return shift > 0 ? { ...clip, startTime: Math.max(0, clip.startTime - shift) } : clip;
    });
  return { ...s, clips, selectedClipIds: new Set<string>(), inspectedClipId: null };
}
