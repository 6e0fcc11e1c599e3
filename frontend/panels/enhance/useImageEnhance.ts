// The image side of the Enhance panel: its source, strength, the two operations and the
// history of their results, whose current record is the canvas's comparison.
import { useCallback, useEffect, useRef, useState } from 'react';
import { outputUrl, postBrisquelEnhance, postBrisquelUpscale, uploadImage } from '../../shell/api/client';
import { shownName } from '../../shell/api/uploadNames';
import { friendlyError, showToast } from '../../shell/feedback';
import { base64DataUrl, base64Part, readAsDataUrl } from '../../shell/media';
import { checkPictureFile } from '../../shell/pictureFile';
import { useQueueStore, useUiStore } from '../../shell/stores';
import { localStore, readText, writeTextQuietly } from '../../shell/stores/storage';
import { EMPTY_HISTORY, pushResult, redo, shownPair, undo, type ResultHistory } from './model/history';
import { readStrength, STRENGTH_KEY } from './model/strength';

export type UpscaleTarget = 'HD' | '2K' | '4K';

interface ImageUpload {
  id: string;
  name: string;
  dataUrl: string;
}

const errorText = (err: unknown) => (err instanceof Error ? err.message : String(err));

export function useImageEnhance() {
  const [galleryName, setGalleryName] = useState<string | null>(null);
  const [upload, setUpload] = useState<ImageUpload | null>(null);
  const [uploading, setUploading] = useState(false);
  const [strength, setStrengthValue] = useState(() => readStrength(readText(localStore, STRENGTH_KEY)));
  const [enhancing, setEnhancing] = useState(false);
  const [enhanceError, setEnhanceError] = useState<string | null>(null);
  const [upscaling, setUpscaling] = useState<UpscaleTarget | null>(null);
  const [upscaleError, setUpscaleError] = useState<string | null>(null);
  const [history, setHistoryValue] = useState<ResultHistory>(EMPTY_HISTORY);
  // The latest history, for answers that arrive after an undo or redo.
  const historyRef = useRef(history);
  const mounted = useRef(true);

  const setHistory = useCallback((next: ResultHistory) => {
    historyRef.current = next;
    setHistoryValue(next);
    useUiStore.getState().setQuimbelCompare(shownPair(next));
  }, []);
  // The comparison belongs to this panel's source, which goes when the panel does.
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      const ui = useUiStore.getState();
      if (ui.quimbelCompare && ui.quimbelCompare === shownPair(historyRef.current)) ui.setQuimbelCompare(null);
    };
  }, []);
  const pickGallery = useCallback((name: string) => {
    setGalleryName(name);
    setUpload(null);
  }, []);
  const clearHistory = useCallback(() => setHistory(EMPTY_HISTORY), [setHistory]);

  // A gallery file, when one is chosen, wins over an upload.
  const sourceName = galleryName ? shownName(galleryName) : (upload?.name ?? null);
  const sourceUrl = galleryName ? outputUrl(galleryName) : (upload?.dataUrl ?? null);
  const picture = galleryName ? { source_filename: galleryName } : upload ? { image_b64: base64Part(upload.dataUrl) } : null;
  const busy = enhancing || upscaling !== null;

  const keep = (resultB64: string) => {
    if (sourceUrl && mounted.current)
      setHistory(pushResult(historyRef.current, { sourceUrl, resultUrl: base64DataUrl('image/png', resultB64) }));
    void useQueueStore
      .getState()
      .refreshOutputs()
      .catch(() => undefined);
  };

  return {
    galleryName,
    sourceName,
    sourceUrl,
    uploading,
    strength,
    enhancing,
    enhanceError,
    upscaling,
    upscaleError,
    history,
    busy,
    hasSource: picture !== null,
    setStrength(value: number) {
      setStrengthValue(value);
      writeTextQuietly(localStore, STRENGTH_KEY, String(value));
    },
    pickGallery,
    async uploadFile(file: File) {
      setGalleryName(null);
      setUploading(true);
      try {
        await checkPictureFile(file);
        let dataUrl: string;
        try {
          dataUrl = await readAsDataUrl(file);
        } catch {
          throw new Error('Failed to read file');
        }
        const answer = await uploadImage(file);
        setUpload({ id: answer.upload_id, name: file.name, dataUrl });
        showToast('Image uploaded', 'success');
      } catch (err) {
        showToast(friendlyError(err, 'Upload'), 'error');
      } finally {
        setUploading(false);
      }
    },
    async enhance() {
      if (!picture || busy) return;
      setEnhancing(true);
      setEnhanceError(null);
      try {
        const answer = await postBrisquelEnhance({ ...picture, strength });
        keep(answer.result_b64);
        showToast(`Enhanced saved: ${answer.filename ?? ''}`, 'success');
      } catch (err) {
        setEnhanceError(errorText(err));
      } finally {
        setEnhancing(false);
      }
    },
    async upscale(target: UpscaleTarget) {
      if (!picture || busy) return;
      setUpscaling(target);
      setUpscaleError(null);
      try {
        const answer = await postBrisquelUpscale({ ...picture, target });
        keep(answer.result_b64);
        showToast(`Upscaled to ${target}: ${answer.filename ?? ''}`, 'success');
      } catch (err) {
        setUpscaleError(errorText(err));
      } finally {
        setUpscaling(null);
      }
    },
    undo: () => setHistory(undo(historyRef.current)),
    redo: () => setHistory(redo(historyRef.current)),
    /** Back to no results, as a new source or sub-mode starts. */
    clearHistory,
  };
}

export type ImageEnhance = ReturnType<typeof useImageEnhance>;
