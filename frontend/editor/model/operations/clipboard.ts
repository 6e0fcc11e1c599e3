import { makeEditorId } from '../ids';
import type { EditorClip, EditorClipboard, EditState, IdMaker } from '../records';
import { rippleDelete } from './ripple';

/** Copies of the selected clips in document order; null when nothing is selected. */
export function copyClips(s: EditState, now = Date.now()): EditorClipboard | null {
  if (s.selectedClipIds.size === 0) return null;
  return { clips: structuredClone(s.clips.filter((clip) => s.selectedClipIds.has(clip.id))), copiedAt: now };
}

/** Copies the selection, then ripple-deletes it; nothing happens without a selection. */
export function cutClips<S extends EditState>(s: S, now = Date.now()): { state: S; clipboard: EditorClipboard | null } {
  const clipboard = copyClips(s, now);
  return clipboard ? { state: rippleDelete(s, s.selectedClipIds), clipboard } : { state: s, clipboard: null };
}

/**
 * Pastes the clipboard so that its earliest clip starts at the time; each clip keeps its track,
 * loses its links and gets a new id. The pasted clips become the selection.
 */
export function pasteClips<S extends EditState>(s: S, clipboard: EditorClipboard | null, time: number, newId: IdMaker = makeEditorId): S {
  if (!clipboard || clipboard.clips.length === 0) return s;
  const offset = time - Math.min(...clipboard.clips.map((clip) => clip.startTime));
  const pasted = clipboard.clips.map((clip): EditorClip => {
    const copy: EditorClip = { ...structuredClone(clip), id: newId('clip'), startTime: clip.startTime + offset };
    delete copy.linkedClipIds;
    return copy;
  });
  return { ...s, clips: [...s.clips, ...pasted], selectedClipIds: new Set(pasted.map((clip) => clip.id)) };
}
