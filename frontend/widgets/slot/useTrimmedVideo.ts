// A video source that the server keeps, chosen from the gallery or uploaded, with its trim:
// the restyle and video-to-audio panels share it. An upload becomes the source only once
// its trim dialog is confirmed.
import { useCallback, useState } from 'react';
import { uploadVideo } from '../../shell/api/client';
import { friendlyError, showToast } from '../../shell/feedback';
import { generationsPath } from '../../shell/media';
import { useTrimDialog, type Trim, type TrimTarget } from '../useTrimDialog';

export type VideoSourceKind = 'gallery' | 'upload';

export interface StoredUpload {
  path: string;
  name: string;
}

export function useTrimmedVideo() {
  const [kind, setKind] = useState<VideoSourceKind>('gallery');
  const [galleryName, setGalleryName] = useState<string | null>(null);
  const [upload, setUpload] = useState<StoredUpload | null>(null);
  const [uploading, setUploading] = useState(false);
  const [trim, setTrim] = useState<Trim | null>(null);
  const trimDialog = useTrimDialog();

  const path = kind === 'gallery' ? (galleryName ? generationsPath(galleryName) : '') : (upload?.path ?? '');
  const target: TrimTarget | null =
    kind === 'gallery'
      ? galleryName
        ? { path: galleryName, name: galleryName, fromGallery: true }
        : null
      : upload
        ? { path: upload.path, name: upload.name, fromGallery: false }
        : null;

  /** A hand-over: this gallery video becomes the source, untrimmed. */
  const takeGallery = useCallback((name: string) => {
    setKind('gallery');
    setGalleryName(name);
    setTrim(null);
  }, []);

  /** A hand-over of a stored upload: it becomes the source, untrimmed. */
  const takeUpload = useCallback((stored: StoredUpload) => {
    setKind('upload');
    setUpload(stored);
    setTrim(null);
  }, []);

  return {
    kind,
    setKind,
    galleryName,
    upload,
    uploading,
    trim,
    /** The path jobs take: "generations/<name>", the upload's path, or "" for none. */
    path,
    target,
    trimDialog,
    takeGallery,
    takeUpload,
    /** A gallery tile: picks it, or clears the choice when it is the one picked. */
    press(name: string) {
      setKind('gallery');
      setTrim(null);
      setGalleryName((current) => (current === name ? null : name));
    },
    async uploadFile(file: File) {
      setUploading(true);
      try {
        const answer = await uploadVideo(file);
        await trimDialog.openFor({ path: answer.path, name: answer.filename, fromGallery: false });
      } catch (err) {
        showToast(friendlyError(err, 'Upload'), 'error');
      } finally {
        setUploading(false);
      }
    },
    /** Opening the dialog drops the earlier trim: cancelling leaves the whole video. */
    openTrim: (t: TrimTarget | null = target) => (t ? trimDialog.openFor(t, () => setTrim(null)) : Promise.resolve()),
    confirmTrim(start: number, end: number) {
      const t = trimDialog.dialog.target;
      trimDialog.close();
      setTrim({ start, end });
      if (t && !t.fromGallery) {
        setKind('upload');
        setUpload({ path: t.path, name: t.name });
      }
    },
  };
}

export type TrimmedVideo = ReturnType<typeof useTrimmedVideo>;
