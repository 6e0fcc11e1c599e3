// The trim dialog of a video source as the restyle and video-to-audio panels open it:
// the server measures the video first, then the dialog opens on the whole of it.
import { useState } from 'react';
import { fetchVideoInfo, outputUrl } from '../shell/api/client';
import { friendlyError, showToast } from '../shell/feedback';
import type { Trim } from './model/trimMath';

export type { Trim } from './model/trimMath';

export interface TrimTarget {
  /** The server path of an upload, or the output's name. */
  path: string;
  /** The file name the video is served under. */
  name: string;
  fromGallery: boolean;
}

export interface TrimDialog {
  open: boolean;
  duration: number;
  url: string;
  target: TrimTarget | null;
}

const CLOSED: TrimDialog = { open: false, duration: 0, url: '', target: null };

/** The duration the server measures: a gallery video by its bare name, an upload by its path. */
export const measureVideo = async (target: TrimTarget) => (await fetchVideoInfo(target.fromGallery ? target.name : target.path)).duration;

export function useTrimDialog() {
  const [dialog, setDialog] = useState<TrimDialog>(CLOSED);
  return {
    dialog,
    /** `measured` runs once the duration is known, before the dialog shows. */
    async openFor(target: TrimTarget, measured?: () => void): Promise<void> {
      let duration: number;
      try {
        duration = await measureVideo(target);
      } catch (err) {
        showToast(friendlyError(err, 'Media'), 'error');
        return;
      }
      measured?.();
      setDialog({ open: true, duration, url: outputUrl(target.name), target });
    },
    close: () => setDialog(CLOSED),
  };
}

export const formatTrim = (t: Trim) => `${t.start.toFixed(1)}s — ${t.end.toFixed(1)}s`;
