// The picture, its undo history and loading. Every change of the shown history entry
// goes through `changePicture`, which ends the mask, rebases the film look and forgets
// faces found on the picture before.
import type { StateCreator } from 'zustand';
import { friendlyError } from '../../shell/feedback';
import { checkPictureFile } from '../../shell/pictureFile';
import {
  EMPTY_HISTORY,
  createLatest,
  loadPicture,
  pushHistory as pushEntry,
  redo as redoStep,
  undo as undoStep,
  entryFilmPatch,
  filmValuesOf,
  lookOnScreen,
  rebaseFilmPatch,
  type FilmLook,
  type Picture,
} from '../model';
import { RETOUCH_IMAGE_ORIGIN } from './faceSwapSlice';
import type { RetouchDeps } from './deps';
import type { ImageFields, ImageSlice, RetouchState } from './state';

export const IMAGE_DEFAULTS: ImageFields = {
  ...EMPTY_HISTORY,
  sourceFilename: null,
  maskDataUrl: null,
  maskBbox: null,
  showingSource: false,
  loadingImage: false,
  loadError: null,
  savedImages: [],
};

/** What every change of the shown picture ends. */
export function pictureChangePatch(s: RetouchState): Partial<RetouchState> {
  return {
    maskDataUrl: null,
    maskBbox: null,
    chosenLut: null,
    ...rebaseFilmPatch(),
    ...(s.faceSwapFacesOrigin === RETOUCH_IMAGE_ORIGIN
      ? { faceSwapDetectedFaces: [], faceSwapFacesOrigin: null, faceSwapTargetIndex: null }
      : {}),
  };
}

export function createImageSlice(deps: RetouchDeps): StateCreator<RetouchState, [], [], ImageSlice> {
  return (set, get) => {
    const loads = createLatest();
    const changePicture = (next: RetouchState) => {
      deps.filmRenders.invalidate();
      set({ ...next, ...pictureChangePatch(get()) });
    };
    // The film look each entry carries, by the entry's picture.
    const looks = new WeakMap<Picture, FilmLook>();
    // A film look on screen is not yet an entry: it becomes one before any history move,
    // so Undo takes back the look alone and Redo brings it back.
    const commitFilmLook = () => {
      const s = get();
      if (lookOnScreen(s) && s.opticalBaseImage && s.currentImage) {
        looks.set(s.currentImage, { base: s.opticalBaseImage, film: filmValuesOf(s) });
        changePicture(pushEntry(s, s.currentImage));
      }
    };
    // The sliders then show the look of the entry reached.
    const moveTo = (next: RetouchState) => {
      changePicture(next);
      const shown = get().currentImage;
      set(entryFilmPatch(shown ? looks.get(shown) : undefined));
    };
    async function load(request: () => Promise<{ image_b64: string }>, sourceFilename: string | null) {
      const ticket = loads.next();
      set({ loadingImage: true, loadError: null });
      try {
        const { image_b64 } = await request();
        if (!loads.isCurrent(ticket)) return;
        const image = await deps.jobs.decode(image_b64);
        if (!loads.isCurrent(ticket)) return;
        deps.filmRenders.invalidate();
        const { history, historyIndex, loadEpoch } = loadPicture(get(), image);
        set({ ...deps.loadReset(), currentImage: image, history, historyIndex, loadEpoch, sourceFilename, savedImages: [image] });
      } catch (err) {
        if (loads.isCurrent(ticket)) set({ loadError: friendlyError(err, 'Retouch') });
        throw err;
      } finally {
        if (loads.isCurrent(ticket)) set({ loadingImage: false });
      }
    }
    return {
      ...IMAGE_DEFAULTS,
      setCurrentImage: (image) => set({ currentImage: image }),
      setMask: (dataUrl, box = null) => set(box ? { maskDataUrl: dataUrl, maskBbox: box } : { maskDataUrl: null, maskBbox: null }),
      clearMask: () => set({ maskDataUrl: null, maskBbox: null }),
      setShowingSource: (on) => set({ showingSource: on }),
      pushHistory: (image) => changePicture(pushEntry(get(), image)),
      undo() {
        commitFilmLook();
        const s = get();
        const next = undoStep(s);
        if (next !== s) moveTo(next);
      },
      redo() {
        // A look on screen is the newest step; it stays, and so do the steps undone before it.
        if (lookOnScreen(get())) return;
        const s = get();
        const next = redoStep(s);
        if (next !== s) moveTo(next);
      },
      loadFromFilename: (filename) => load(() => deps.api.loadBrisquelImage(filename), filename),
      // A wrong file is refused before the upload, and the picture on screen stays.
      loadFromFile: (file) =>
        load(async () => {
          await checkPictureFile(file);
          return deps.api.uploadBrisquelImage(file);
        }, null),
    };
  };
}
