// Which take a clip shows, read one way by the inspector and the takes panel alike.
import { takesOf, type EditorAsset, type EditorClip } from '../../model';

/** The clip's own take while it is still a take of the asset, else the asset's active take, else the last. */
export function currentTakeIndex(clip: Pick<EditorClip, 'takeIndex'>, asset: EditorAsset): number {
  const count = takesOf(asset).length;
  const valid = (i: number | undefined): i is number => i !== undefined && Number.isInteger(i) && i >= 0 && i < count;
  if (valid(clip.takeIndex)) return clip.takeIndex;
  if (valid(asset.activeTakeIndex)) return asset.activeTakeIndex;
  return count - 1;
}

interface TakeStore {
  getState(): {
    clips: EditorClip[];
    assets: EditorAsset[];
    pushUndo(): void;
    setAssetActiveTake(assetId: string, index: number): void;
    addTakeToAsset(assetId: string, take: { url: string; path: string; thumbnail?: string }): void;
    deleteTakeFromAsset(assetId: string, index: number): void;
    updateClip(id: string, changes: Partial<EditorClip>): void;
  };
}

/** Every clip of the asset shows the asset's active take, and the render reads that file. */
function followActiveTake(store: TakeStore, assetId: string): void {
  const asset = store.getState().assets.find((a) => a.id === assetId);
  if (!asset) return;
  const index = currentTakeIndex({}, asset);
  const take = takesOf(asset)[index];
  for (const clip of store.getState().clips) {
    if (clip.assetId === assetId) store.getState().updateClip(clip.id, { takeIndex: index, sourcePath: take.path });
  }
}

/** A new take from the server becomes the asset's active take, for every clip of it. */
export function adoptNewTake(store: TakeStore, assetId: string, take: { url: string; path: string; thumbnail?: string }): void {
  store.getState().pushUndo();
  store.getState().addTakeToAsset(assetId, take);
  followActiveTake(store, assetId);
}

/** Deletes the shown take; the clips move to the take the asset shows next, so no index dangles. */
export function deleteShownTake(store: TakeStore, assetId: string, clip: Pick<EditorClip, 'takeIndex'>): void {
  const asset = store.getState().assets.find((a) => a.id === assetId);
  if (!asset || takesOf(asset).length < 2) return;
  store.getState().pushUndo();
  store.getState().deleteTakeFromAsset(assetId, currentTakeIndex(clip, asset));
  followActiveTake(store, assetId);
}

/**
 * Shows another take: the asset's active take moves, and every clip of the asset follows with
 * its take index and the file the render reads, so preview and render show the same take.
 */
export function switchTake(store: TakeStore, assetId: string, index: number): void {
  const s = store.getState();
  const asset = s.assets.find((a) => a.id === assetId);
  if (!asset) return;
  if (!takesOf(asset)[index]) return;
  s.pushUndo();
  s.setAssetActiveTake(assetId, index);
  followActiveTake(store, assetId);
}
