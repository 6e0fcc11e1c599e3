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
    updateClip(id: string, changes: Partial<EditorClip>): void;
  };
}

/**
 * Shows another take: the asset's active take moves, and every clip of the asset follows with
 * its take index and the file the render reads, so preview and render show the same take.
 */
export function switchTake(store: TakeStore, assetId: string, index: number): void {
  const s = store.getState();
  const asset = s.assets.find((a) => a.id === assetId);
  if (!asset) return;
  const take = takesOf(asset)[index];
  if (!take) return;
  s.pushUndo();
  s.setAssetActiveTake(assetId, index);
  for (const clip of s.clips) {
    if (clip.assetId === assetId) store.getState().updateClip(clip.id, { takeIndex: index, sourcePath: take.path });
  }
}
