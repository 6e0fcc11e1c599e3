// The media pool's search and grouping.
import type { MediaBinItem } from '../../editorRecords';
import type { PlacedMedia } from '../../model';

const typeOrder: Record<string, number> = { video: 0, image: 1, audio: 2 };
export const mediaTypeLabels: Record<string, string> = { video: 'Video', image: 'Images', audio: 'Audio' };

export interface MediaGroup {
  type: string;
  label: string;
  items: MediaBinItem[];
}

/** Items whose name holds the trimmed search, grouped by type: video, images, audio, then others as met. */
export function groupMedia(items: readonly MediaBinItem[], search: string): MediaGroup[] {
  const needle = search.trim().toLowerCase();
  const kept = needle ? items.filter((item) => item.name.toLowerCase().includes(needle)) : items;
  const groups = new Map<string, MediaBinItem[]>();
  for (const item of kept) groups.set(item.type, [...(groups.get(item.type) ?? []), item]);
  const met = [...groups.keys()];
  return met
    .sort((a, b) => (typeOrder[a] ?? 3 + met.indexOf(a)) - (typeOrder[b] ?? 3 + met.indexOf(b)))
    .map((type) => ({ type, label: mediaTypeLabels[type] ?? type, items: groups.get(type)! }));
}

export function formatMediaDuration(seconds: number): string {
  if (!(seconds > 0)) return '--';
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

export const MEDIA_DRAG_TYPE = 'application/x-fiskarel-media';

/** What a pool item places, by a drag or from the keyboard. */
export const placedFromPool = ({ path, type, duration, name, has_audio }: MediaBinItem): PlacedMedia => ({
  path,
  type,
  duration,
  name,
  has_audio,
});

export const mediaDragPayload = (item: MediaBinItem) => JSON.stringify(placedFromPool(item));
