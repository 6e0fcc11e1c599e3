// Which actions an output offers, by where it is shown, its kind, mode and status.
import type { OutputRecord, QueueItem } from '../../shell/api/types';
import { isDone } from '../../shell/format';
import { lastSegment, mediaKindOfName, type MediaKind } from './media';

/** The "Send to" routes; each names the mode it hands the output to. */
export type SendRoute = 'animate' | 'retouch' | 'enhance' | 'retexture' | 'videoToAudio';
export type RowAction = 'download' | SendRoute | 'saveCharacter' | 'info';

/** Fixed order of the round buttons of both canvas rows. */
export const rowActionOrder: readonly RowAction[] = [
  'download',
  'animate',
  'retouch',
  'enhance',
  'retexture',
  'videoToAudio',
  'saveCharacter',
  'info',
];

export const rowActionTitles: Record<RowAction, string> = {
  download: 'Download',
  animate: 'Animate',
  retouch: 'Retouch',
  enhance: 'Enhance',
  retexture: 'Retexture',
  videoToAudio: 'Video to Audio',
  saveCharacter: 'Save as Character',
  info: 'Info',
};

/** Labels of the same routes in the gallery's detail. */
export const galleryRouteLabels: Record<SendRoute, string> = {
  animate: 'Animate',
  retouch: 'Edit',
  enhance: 'Enhance',
  retexture: 'Retexture',
  videoToAudio: 'Add Audio',
};

/** File name a queue item's routes act on: its video, else its picture. */
export const itemOutputName = (item: Pick<QueueItem, 'video_url' | 'image_url'>) =>
  lastSegment(item.video_url) || lastSegment(item.image_url);

export function itemKind(item: Pick<QueueItem, 'video_url' | 'image_url' | 'audio_url'>): MediaKind | null {
  if (item.video_url) return 'video';
  if (item.image_url) return 'picture';
  if (item.audio_url) return 'audio';
  return null;
}

export const itemHasMedia = (item: Pick<QueueItem, 'video_url' | 'image_url' | 'audio_url'>) =>
  !!(item.video_url || item.image_url || item.audio_url);

type Offer = (kind: MediaKind | null, mode: string) => boolean;

const itemOffers: Record<Exclude<RowAction, 'download' | 'info'>, Offer> = {
  animate: (k, m) => k === 'picture' && ['image', 'brisquel', 'quimbel'].includes(m),
  retouch: (k, m) => k === 'picture' && ['image', 'quimbel'].includes(m),
  enhance: (k, m) => (k === 'picture' && ['image', 'brisquel'].includes(m)) || (k === 'video' && m === 'video'),
  retexture: (k, m) => k === 'video' && ['video', 'quimbel'].includes(m),
  videoToAudio: (k, m) => k === 'video' && ['video', 'velunt', 'quimbel'].includes(m),
  saveCharacter: (k, m) => k === 'picture' && ['image', 'brisquel', 'quimbel'].includes(m),
};

/** The row under a followed queue item (shown only when it has media). */
export function itemRowActions(item: Pick<QueueItem, 'status' | 'mode' | 'video_url' | 'image_url' | 'audio_url'>): RowAction[] {
  const kind = itemKind(item);
  const done = isDone(item.status);
  return rowActionOrder.filter((a) => {
    if (a === 'download' || a === 'info') return true;
    return done && itemOffers[a](kind, item.mode);
  });
}

/** The row under an output selected on the canvas; no status or mode counts, no info. */
export function selectedRowActions(filename: string): RowAction[] {
  const kind = mediaKindOfName(filename);
  const offered: Record<RowAction, boolean> = {
    download: true,
    animate: kind === 'picture',
    retouch: kind === 'picture',
    enhance: kind === 'picture' || kind === 'video',
    retexture: kind === 'video',
    videoToAudio: kind === 'video',
    saveCharacter: kind === 'picture',
    info: false,
  };
  return rowActionOrder.filter((a) => offered[a]);
}

/** Send-to routes of the gallery's detail, in its button order. */
export function galleryRoutes(record: Pick<OutputRecord, 'type'>): SendRoute[] {
  if (record.type === 'video') return ['retexture', 'videoToAudio', 'enhance'];
  if (record.type === 'image') return ['animate', 'retouch', 'enhance'];
  return [];
}

export const offersReuse = (record: Pick<OutputRecord, 'mode'>) => record.mode === 'image' || record.mode === 'video';

export interface DownloadTarget {
  url: string;
  filename: string;
}

/** The queue item's download: its sound, else video, else picture, under the address's own name. */
export function itemDownload(item: Pick<QueueItem, 'id' | 'audio_url' | 'video_url' | 'image_url'>): DownloadTarget | null {
  const url = item.audio_url || item.video_url || item.image_url;
  if (!url) return null;
  return { url, filename: lastSegment(url) || `${item.id}.png` };
}
