// Takes of an asset: the asset's url, path and thumbnail follow the active take. Clips keep
// their sourcePath.
import type { AssetTake, EditorAsset, EditState } from '../records';

/** An asset without takes counts as one take of its own file. */
export function takesOf(asset: EditorAsset): AssetTake[] {
  if (asset.takes) return asset.takes;
  const own: AssetTake = { url: asset.url, path: asset.path, createdAt: asset.createdAt };
  if (asset.thumbnail !== undefined) own.thumbnail = asset.thumbnail;
  return [own];
}

function showing(asset: EditorAsset, takes: AssetTake[], index: number): EditorAsset {
  const take = takes[index];
  return { ...asset, takes, activeTakeIndex: index, url: take.url, path: take.path, thumbnail: take.thumbnail ?? asset.thumbnail };
}

function mapAsset<S extends EditState>(s: S, id: string, change: (asset: EditorAsset) => EditorAsset): S {
  return { ...s, assets: s.assets.map((asset) => (asset.id === id ? change(asset) : asset)) };
}

export function addTakeToAsset<S extends EditState>(s: S, assetId: string, take: Omit<AssetTake, 'createdAt'>, now = Date.now()): S {
  return mapAsset(s, assetId, (asset) => {
    const takes = [...takesOf(asset), { ...take, createdAt: now }];
    return showing(asset, takes, takes.length - 1);
  });
}

export function setAssetActiveTake<S extends EditState>(s: S, assetId: string, index: number): S {
  return mapAsset(s, assetId, (asset) => {
    if (!asset.takes || asset.takes.length === 0) return asset;
    return showing(asset, asset.takes, Math.min(Math.max(0, index), asset.takes.length - 1));
  });
}

/** The last take is never deleted. */
export function deleteTakeFromAsset<S extends EditState>(s: S, assetId: string, index: number): S {
  return mapAsset(s, assetId, (asset) => {
    if (!asset.takes || asset.takes.length < 2) return asset;
    const takes = asset.takes.filter((_, i) => i !== index);
    const active = Math.min(asset.activeTakeIndex ?? asset.takes.length - 1, takes.length - 1);
    return showing(asset, takes, active);
  });
}
