// The storyboard strip's reorder: V1's clips laid end to end from 0 in the new order.
import type { EditorClip } from '../../model';
import type { EditorActions } from '../../store/editorState';

/** New starts after dropping the card `draggedId` on card `target`; null when nothing changes. */
export function reorderedStarts(
  strip: readonly EditorClip[],
  draggedId: string,
  target: number,
): { id: string; startTime: number }[] | null {
  const from = strip.findIndex((c) => c.id === draggedId);
  if (from < 0 || from === target || target < 0 || target >= strip.length) return null;
  const order = [...strip];
  const [moved] = order.splice(from, 1);
  order.splice(target > from ? target - 1 : target, 0, moved);
  let t = 0;
  return order.map((clip) => {
    const placed = { id: clip.id, startTime: t };
    t += clip.duration;
    return placed;
  });
}

export const stripClips = (clips: readonly EditorClip[], trackIndex: number) =>
  clips.filter((c) => c.trackIndex === trackIndex).sort((a, b) => a.startTime - b.startTime);

/**
 * Lays the strip out in its new order as one undo step. Each card moves as a timeline move
 * does, so a picture's linked sound goes with it and the pair stays in step.
 */
export function applyReorder(
  editor: () => Pick<EditorActions, 'pushUndo' | 'moveClip'>,
  trackIndex: number,
  starts: readonly { id: string; startTime: number }[],
): void {
  editor().pushUndo();
  for (const { id, startTime } of starts) editor().moveClip(id, startTime, trackIndex);
}
