// Placing media on a track: the asset is found or added, the clip made, and a video gets its
// sound as a linked clip on the first audio track, unless its file holds no sound.
import { newClipValues } from '../defaults';
import { takeSnapshot } from '../history';
import { makeEditorId } from '../ids';
import { lastPathComponent } from '../paths';
import type { EditorAsset, EditorClip, EditorTimeline, EditState, IdMaker, MediaType, PlacedMedia } from '../records';
import { addClip, updateClip } from './clips';

export interface PlacementOptions {
  newId?: IdMaker;
  now?: number;
}

export function addAsset<S extends EditState>(
  s: S,
  asset: Omit<EditorAsset, 'id' | 'createdAt'>,
  { newId = makeEditorId, now = Date.now() }: PlacementOptions = {},
): { state: S; asset: EditorAsset } {
  const added: EditorAsset = { ...asset, id: newId('asset'), createdAt: now };
  return { state: { ...s, assets: [...s.assets, added] }, asset: added };
}

/** Clips keep their `assetId` when the asset goes. */
export function removeAsset<S extends EditState>(s: S, id: string): S {
  return { ...s, assets: s.assets.filter((asset) => asset.id !== id) };
}

export interface Placement<S> {
  state: S;
  /** The new clip's id, or "" when the track is unknown or of the other kind. */
  id: string;
  /** The timelines before each clip was added, oldest first: one undo step per clip. */
  undoPoints: EditorTimeline[];
}

export function addClipFromAsset<S extends EditState>(
  s: S,
  item: PlacedMedia,
  trackId: string,
  startTime: number,
  options: PlacementOptions = {},
): Placement<S> {
  const trackIndex = s.tracks.findIndex((track) => track.id === trackId);
  const track = s.tracks[trackIndex];
  const refused = { state: s, id: '', undoPoints: [] };
  if (!track) return refused;
  const itemType = item.type ?? 'video';
  const type: MediaType = itemType === 'audio' ? 'audio' : itemType === 'image' ? 'image' : 'video';
  if ((type === 'audio') !== (track.kind === 'audio')) return refused;
  const duration = item.duration ? item.duration : type === 'image' ? 5 : 3;

  let state = s;
  let asset = s.assets.find((a) => a.path === item.path);
  if (!asset) {
    ({ state, asset } = addAsset(
      state,
      {
        type: itemType as MediaType,
        path: item.path,
        url: item.path,
        name: item.name || lastPathComponent(item.path) || 'Untitled',
        duration: item.duration ?? 0,
        width: item.width ?? 0,
        height: item.height ?? 0,
        source_component: item.source_component ?? '',
      },
      options,
    ));
  }
  const base = (clipType: EditorClip['type'], index: number): Omit<EditorClip, 'id'> => ({
    ...newClipValues(),
    assetId: asset.id,
    sourcePath: item.path,
    type: clipType,
    trackIndex: index,
    startTime,
    duration,
  });

  const undoPoints = [takeSnapshot(state)];
  const placed = addClip(state, base(type, trackIndex), options.newId);
  state = placed.state;
  const audioIndex = state.tracks.findIndex((t) => t.kind === 'audio');
  if (type === 'video' && audioIndex >= 0 && item.has_audio !== false) {
    undoPoints.push(takeSnapshot(state));
    const sound = addClip(state, { ...base('audio', audioIndex), linkedClipIds: [placed.id] }, options.newId);
    state = updateClip(sound.state, placed.id, { linkedClipIds: [sound.id] });
  }
  return { state, id: placed.id, undoPoints };
}
