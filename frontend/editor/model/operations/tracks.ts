import { makeTrack } from '../defaults';
import type { EditorTrack, EditState, TrackKind } from '../records';

/**
 * Adds a track last of its kind; video tracks stay above audio tracks. Clips stay on their
 * tracks, so their track positions follow the new order.
 */
export function addTrack<S extends EditState>(s: S, kind: TrackKind): S {
  const prefix = kind === 'audio' ? 'A' : 'V';
  const taken = new Set(s.tracks.map((track) => track.id));
  let number = s.tracks.filter((track) => track.kind === kind).length + 1;
  // A stored document may have gaps in its numbering; never repeat an id in use.
  while (taken.has(`${prefix}${number}`)) number += 1;
  const added = makeTrack(`${prefix}${number}`, kind);
  const video = s.tracks.filter((track) => track.kind !== 'audio');
  const audio = s.tracks.filter((track) => track.kind === 'audio');
  const tracks = kind === 'audio' ? [...video, ...audio, added] : [...video, added, ...audio];
  const newIndex = new Map<EditorTrack, number>(tracks.map((track, index) => [track, index]));
  const clips = s.clips.map((clip) => {
    const track = s.tracks[clip.trackIndex];
    const index = track ? newIndex.get(track)! : clip.trackIndex;
    return index === clip.trackIndex ? clip : { ...clip, trackIndex: index };
  });
  return { ...s, tracks, clips };
}

/**
 * The first track of a kind, counted from where video meets audio: the lowest video track,
 * the one the film is built on (V1 of the default tracks), and the highest audio track (A1).
 */
export function firstTrackOfKind(tracks: readonly EditorTrack[], kind: TrackKind): EditorTrack | undefined {
  const ofKind = tracks.filter((track) => (track.kind === 'audio') === (kind === 'audio'));
  return kind === 'audio' ? ofKind[0] : ofKind[ofKind.length - 1];
}

export function updateTrack<S extends EditState>(
  s: S,
  id: string,
  changes: Partial<Pick<EditorTrack, 'muted' | 'solo' | 'locked' | 'volume' | 'height'>>,
): S {
  return { ...s, tracks: s.tracks.map((track) => (track.id === id ? { ...track, ...changes } : track)) };
}
