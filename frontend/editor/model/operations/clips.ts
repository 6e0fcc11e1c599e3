// Editing operations on single clips. Each takes the edit state and returns a new one; ids
// that name no clip leave the clip list as it was.
import { clipEnd, minClipDuration } from '../clipTime';
import { noTransition } from '../defaults';
import { makeEditorId } from '../ids';
import { collectLinkedClips } from '../links';
import type { ClipTransition, EditorClip, EditState, IdMaker } from '../records';

export interface Added<S> {
  state: S;
  id: string;
}

function mapClip<S extends EditState>(s: S, id: string, change: (clip: EditorClip) => EditorClip): S {
  return { ...s, clips: s.clips.map((clip) => (clip.id === id ? change(clip) : clip)) };
}

export function addClip<S extends EditState>(s: S, clip: Omit<EditorClip, 'id'>, newId: IdMaker = makeEditorId): Added<S> {
  const id = newId('clip');
  return { state: { ...s, clips: [...s.clips, { ...clip, id }] }, id };
}

/** Partners keep their links to the removed clip; following a link skips missing clips. */
export function removeClip<S extends EditState>(s: S, id: string): S {
  const selectedClipIds = new Set(s.selectedClipIds);
  selectedClipIds.delete(id);
  return {
    ...s,
    clips: s.clips.filter((clip) => clip.id !== id),
    selectedClipIds,
    inspectedClipId: s.inspectedClipId === id ? null : s.inspectedClipId,
  };
}

export function updateClip<S extends EditState>(s: S, id: string, changes: Partial<EditorClip>): S {
  return mapClip(s, id, (clip) => ({ ...clip, ...changes }));
}

const isAudioTrack = (s: EditState, index: number) => s.tracks[index]?.kind === 'audio';

/**
 * Moves a clip to a start and a track; its link group follows by the same time shift, and by
 * the same track shift where a track of the member's kind lies there. Audio clips go only to
 * audio tracks, all others only to video tracks.
 */
export function moveClip<S extends EditState>(s: S, id: string, newStart: number, newTrackIndex: number): S {
  const clip = s.clips.find((c) => c.id === id);
  const target = s.tracks[newTrackIndex];
  if (!clip || !target || (clip.type === 'audio') !== (target.kind === 'audio')) return s;
  const start = Math.max(0, newStart);
  const delta = start - clip.startTime;
  const trackDelta = newTrackIndex - clip.trackIndex;
  const group = collectLinkedClips([id], s.clips);
  return {
    ...s,
    clips: s.clips.map((c) => {
      if (c.id === id) return { ...c, startTime: start, trackIndex: newTrackIndex };
      if (!group.has(c.id)) return c;
      const memberTrack = c.trackIndex + trackDelta;
      const fits = !!s.tracks[memberTrack] && isAudioTrack(s, memberTrack) === (c.type === 'audio');
      return { ...c, startTime: Math.max(0, c.startTime + delta), trackIndex: fits ? memberTrack : c.trackIndex };
    }),
  };
}

/**
 * Changes a clip and its link group alike: `change` is given each member; the clip itself is
 * the one the gesture holds, and its partners follow it by the same amounts.
 */
function mapLinked<S extends EditState>(s: S, id: string, change: (member: EditorClip, held: EditorClip) => EditorClip): S {
  const held = s.clips.find((c) => c.id === id);
  if (!held) return s;
  const group = collectLinkedClips([id], s.clips);
  return { ...s, clips: s.clips.map((c) => (group.has(c.id) ? change(c, held) : c)) };
}

/** The start moves to newStart, the end stays; partners' starts move by the same shift (not before 0). */
export function trimClipStart<S extends EditState>(s: S, id: string, newStart: number): S {
  return mapLinked(s, id, (clip, held) => {
    const shift = clip.id === id ? newStart - clip.startTime : Math.max(newStart - held.startTime, -clip.startTime);
    return {
      ...clip,
      startTime: clip.startTime + shift,
      duration: Math.max(minClipDuration, clip.duration - shift),
      trimStart: Math.max(0, clip.trimStart + shift * clip.speed),
    };
  });
}

/** The end moves to newEnd; partners' ends move by the same amount. */
export function trimClipEnd<S extends EditState>(s: S, id: string, newEnd: number): S {
  return mapLinked(s, id, (clip, held) => {
    const duration = clip.id === id ? newEnd - clip.startTime : clip.duration + newEnd - clipEnd(held);
    return { ...clip, duration: Math.max(minClipDuration, duration) };
  });
}

export function slipClip<S extends EditState>(s: S, id: string, delta: number): S {
  return mapLinked(s, id, (clip) => ({ ...clip, trimStart: Math.max(0, clip.trimStart + delta * clip.speed) }));
}

export function slideClip<S extends EditState>(s: S, id: string, delta: number): S {
  return mapLinked(s, id, (clip) => ({ ...clip, startTime: Math.max(0, clip.startTime + delta) }));
}

/**
 * Cuts a clip at a time strictly inside it. Every linked clip that also spans the time is cut
 * with it, so a video and its sound stay a pair on both sides: the left parts keep their ids
 * and links, the right parts are appended with new ids and linked to each other.
 */
export function splitClip<S extends EditState>(s: S, id: string, time: number, newId: IdMaker = makeEditorId): S {
  const spans = (clip: EditorClip) => clip.startTime < time && time < clipEnd(clip);
  const clip = s.clips.find((c) => c.id === id);
  if (!clip || !spans(clip)) return s;
  const group = collectLinkedClips([id], s.clips);
  const cut = s.clips.filter((c) => group.has(c.id) && spans(c));
  const rightIds = new Map(cut.map((c) => [c.id, newId('clip')]));
  const rightParts = cut.map((c): EditorClip => {
    const head = time - c.startTime;
    const right: EditorClip = {
      ...structuredClone(c),
      id: rightIds.get(c.id)!,
      startTime: time,
      duration: c.duration - head,
      trimStart: c.trimStart + head * c.speed,
      transitionIn: noTransition(),
    };
    if (c.linkedClipIds) right.linkedClipIds = c.linkedClipIds.map((linked) => rightIds.get(linked) ?? linked);
    return right;
  });
  const clips = s.clips.map((c) => (rightIds.has(c.id) ? { ...c, duration: time - c.startTime, transitionOut: noTransition() } : c));
  return { ...s, clips: [...clips, ...rightParts] };
}

/** Copies of the clips right after themselves on their own tracks, without links; returns the new ids. */
export function duplicateClips<S extends EditState>(
  s: S,
  ids: readonly string[],
  newId: IdMaker = makeEditorId,
): { state: S; ids: string[] } {
  const copies: EditorClip[] = [];
  for (const id of ids) {
    const clip = s.clips.find((c) => c.id === id);
    if (!clip) continue;
    const copy: EditorClip = { ...structuredClone(clip), id: newId('clip'), startTime: clipEnd(clip) };
    delete copy.linkedClipIds;
    copies.push(copy);
  }
  return { state: { ...s, clips: [...s.clips, ...copies] }, ids: copies.map((c) => c.id) };
}

export function setTransition<S extends EditState>(s: S, id: string, side: 'in' | 'out', transition: ClipTransition): S {
  const key = side === 'in' ? 'transitionIn' : 'transitionOut';
  return mapClip(s, id, (clip) => ({ ...clip, [key]: { ...transition } }));
}
