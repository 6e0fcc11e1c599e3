// What a drop on the timeline places: a pool item as it is, or files from the operating
// system, uploaded first so the server holds what the clip refers to.
import type { MediaBinItem } from '../../editorRecords';
import type { EditorTrack, PlacedMedia } from '../../model';
import { droppedFileKind, fitsTrack, placedLength } from './geometry';

export interface DropTarget {
  getState(): {
    tracks: EditorTrack[];
    addClipFromAsset(item: PlacedMedia, trackId: string, startTime: number): string;
  };
}

/** Places a pool item from its drag payload; an unreadable payload or a track of the other kind places nothing. */
export function dropPoolItem(store: DropTarget, payload: string, trackId: string, t: number): boolean {
  let item: PlacedMedia;
  try {
    item = JSON.parse(payload) as PlacedMedia;
  } catch {
    return false;
  }
  if (!item || typeof item.path !== 'string') return false;
  const track = store.getState().tracks.find((tr) => tr.id === trackId);
  if (!track || !fitsTrack(item.type, track)) return false;
  return store.getState().addClipFromAsset(item, trackId, t) !== '';
}

export type Upload = (file: File) => Promise<MediaBinItem>;

/**
 * Uploads and places the files back to back from t, skipping those of the other kind. A file
 * the server refuses places nothing; its name and the reason come back for the user.
 */
export async function dropFiles(store: DropTarget, files: readonly File[], trackId: string, t: number, upload: Upload): Promise<string[]> {
  const failures: string[] = [];
  const track = store.getState().tracks.find((tr) => tr.id === trackId);
  if (!track) return failures;
  let offset = 0;
  for (const file of files) {
    const kind = droppedFileKind(file.name);
    if (!fitsTrack(kind, track)) continue;
    try {
      const item = await upload(file);
      store.getState().addClipFromAsset(item, trackId, t + offset);
      offset += placedLength(item.type, item.duration);
    } catch (error) {
      failures.push(`${file.name} was not imported: ${error instanceof Error ? error.message : String(error)}`);
    }
  }
  return failures;
}
