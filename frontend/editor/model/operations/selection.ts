// Selection over the clips: a clip linked to a selected clip is always selected with it.
import { collectLinkedClips } from '../links';
import type { EditorClip, EditState, LassoRect } from '../records';

export function selectClip<S extends EditState>(s: S, id: string, additive = false): S {
  const picked = new Set(additive ? s.selectedClipIds : []);
  if (picked.has(id)) picked.delete(id);
  else picked.add(id);
  return { ...s, selectedClipIds: collectLinkedClips(picked, s.clips), inspectedClipId: id };
}

export function deselectAll<S extends EditState>(s: S): S {
  return { ...s, selectedClipIds: new Set<string>(), inspectedClipId: null };
}

export function selectAll<S extends EditState>(s: S): S {
  return { ...s, selectedClipIds: new Set(s.clips.map((clip) => clip.id)) };
}

/** Drops selected and inspected ids whose clip is gone, as after an undo. */
export function pruneSelection<S extends EditState>(s: S): S {
  const present = new Set(s.clips.map((clip) => clip.id));
  const kept = [...s.selectedClipIds].filter((id) => present.has(id));
  const inspected = s.inspectedClipId !== null && present.has(s.inspectedClipId) ? s.inspectedClipId : null;
  if (kept.length === s.selectedClipIds.size && inspected === s.inspectedClipId) return s;
  return { ...s, selectedClipIds: new Set(kept), inspectedClipId: inspected };
}

export interface TimelineView {
  zoomLevel: number;
  scrollOffset: number;
}

/** Clips whose boxes overlap the rectangle (strictly, on all four sides), in clip order. */
export function clipsInRect(s: EditState, rect: LassoRect, view: TimelineView): EditorClip[] {
  const left = Math.min(rect.startX, rect.currentX);
  const right = Math.max(rect.startX, rect.currentX);
  const top = Math.min(rect.startY, rect.currentY);
  const bottom = Math.max(rect.startY, rect.currentY);
  const rowTops: number[] = [];
  let y = 0;
  for (const track of s.tracks) {
    rowTops.push(y);
    y += track.height;
  }
  return s.clips.filter((clip) => {
    const track = s.tracks[clip.trackIndex];
    if (!track) return false;
    const x = clip.startTime * view.zoomLevel - view.scrollOffset;
    const w = clip.duration * view.zoomLevel;
    const rowTop = rowTops[clip.trackIndex];
    return x < right && x + w > left && rowTop < bottom && rowTop + track.height > top;
  });
}

/** The lasso's hits with their link groups replace the selection. */
export function selectInRect<S extends EditState>(s: S, rect: LassoRect, view: TimelineView): S {
  const hits = clipsInRect(s, rect, view).map((clip) => clip.id);
  return { ...s, selectedClipIds: collectLinkedClips(hits, s.clips) };
}
