// A pool item placed from the keyboard: where a drop at the playhead on the first track of its
// kind would put it, its linked sound with it.
import type { MediaBinItem } from '../../editorRecords';
import { firstTrackOfKind, type EditorTrack, type PlacedMedia } from '../../model';
import { placedFromPool } from './mediaGroups';

export interface PlacementTarget {
  getState(): {
    tracks: EditorTrack[];
    playheadPosition: number;
    addClipFromAsset(item: PlacedMedia, trackId: string, startTime: number): string;
  };
}

/** The new clip's id, or "" when the timeline has no track of the item's kind. */
export function placeAtPlayhead(store: PlacementTarget, item: MediaBinItem): string {
  const { tracks, playheadPosition, addClipFromAsset } = store.getState();
  const track = firstTrackOfKind(tracks, item.type === 'audio' ? 'audio' : 'video');
  return track ? addClipFromAsset(placedFromPool(item), track.id, playheadPosition) : '';
}
