// The server's retouch operations. Each has its own busy flag and error text; an answer
// for a picture that was replaced by a load meanwhile is dropped, and so is its end, so
// a newer run's busy flag stays.
import type { StateCreator } from 'zustand';
import type { RetouchResult } from '../../shell/api/types';
import { friendlyError } from '../../shell/feedback';
import { base64DataUrl, base64Part } from '../../shell/media';
import { isSamePicture, pushHistory, randomSeed, sortByLabel, startOperation, type OperationTicket } from '../model';
import { faceSwapRequest, RETOUCH_IMAGE_ORIGIN } from './faceSwapSlice';
import type { RetouchDeps } from './deps';
import { pictureChangePatch } from './imageSlice';
import type { OperationFields, OperationSlice, RetouchState } from './state';

type BusyFlag =
  'isEditing' | 'submittingMultiRef' | 'restyling' | 'reframing' | 'zoomingOut' | 'zoomScaling' | 'removingBg' | 'swappingFace';
type ErrorField =
  'editError' | 'multiRefError' | 'restyleError' | 'reframeError' | 'zoomOutError' | 'zoomScaleError' | 'removeBgError' | 'faceSwapError';

export const OPERATION_DEFAULTS: OperationFields = {
  isEditing: false,
  editError: null,
  submittingMultiRef: false,
  multiRefError: null,
  restyling: false,
  restyleError: null,
  reframing: false,
  reframeError: null,
  zoomingOut: false,
  zoomOutError: null,
  zoomScaling: false,
  zoomScaleError: null,
  removingBg: false,
  removeBgError: null,
  savingCharacter: false,
  restyleStyles: [],
  lutList: [],
};

const MODEL = 'quality';

export function createOperationSlice(deps: RetouchDeps): StateCreator<RetouchState, [], [], OperationSlice> {
  return (set, get) => {
    const { api } = deps;
    // The picture goes to the server as a PNG, encoded in the worker when the request goes.
    const png = deps.jobs.png;

    /** The answer's picture as a new history entry, with the fields the operation changes. */
    async function land(ticket: OperationTicket, result: RetouchResult, patch: (r: RetouchResult) => Partial<RetouchState>) {
      if (!isSamePicture(ticket, get())) return;
      const picture = await deps.jobs.decode(result.result_b64);
      const s = get();
      if (!isSamePicture(ticket, s)) return;
      deps.filmRenders.invalidate();
      set({ ...pushHistory(s, picture), ...pictureChangePatch(s), ...patch(result) });
    }

    async function run(
      busy: BusyFlag,
      error: ErrorField,
      request: () => Promise<RetouchResult>,
      patch: (r: RetouchResult) => Partial<RetouchState> = () => ({}),
    ) {
      const ticket = startOperation(get());
      set({ [busy]: true, [error]: null } as Partial<RetouchState>);
      try {
        await land(ticket, await request(), patch);
      } catch (err) {
        if (isSamePicture(ticket, get())) set({ [error]: friendlyError(err, 'Retouch') } as Partial<RetouchState>);
      } finally {
        if (isSamePicture(ticket, get())) set({ [busy]: false } as Partial<RetouchState>);
      }
    }

    const withSource = (r: RetouchResult) => (r.filename ? { sourceFilename: r.filename } : {});

    return {
      ...OPERATION_DEFAULTS,
      async submitEdit() {
        const s = get();
        const instruction = s.instruction.trim();
        if (!s.currentImage || !instruction) return;
        await run(
          'isEditing',
          'editError',
          async () =>
            api.postBrisquelEdit({
              image_b64: await png(s.currentImage!),
              mask_b64: s.maskDataUrl ? base64Part(s.maskDataUrl) : null,
              instruction,
              seed: randomSeed(),
              model: MODEL,
            }),
          (r) => ({ ...withSource(r), instruction: '', maskDataUrl: null, maskBbox: null }),
        );
      },
      async submitMultiRef() {
        const s = get();
        if (s.referenceImages.length === 0 || (!s.currentImage && !s.instruction.trim())) return;
        await run(
          'submittingMultiRef',
          'multiRefError',
          async () =>
            api.postBrisquelMultiRef({
              image_b64: s.currentImage ? await png(s.currentImage) : null,
              reference_b64s: s.referenceImages.map(base64Part),
              instruction: s.instruction,
              strength: s.refStrength,
              seed: randomSeed(),
              model: MODEL,
            }),
          (r) => ({ ...withSource(r), instruction: '' }),
        );
      },
      async restyle(styleKey) {
        const s = get();
        if (!s.currentImage || s.restyling) return;
        await run(
          'restyling',
          'restyleError',
          async () =>
            api.postBrisquelRestyle({
              image_b64: await png(s.currentImage!),
              style_key: styleKey,
              strength: s.restyleStrength,
              seed: randomSeed(),
              model: MODEL,
            }),
          withSource,
        );
      },
      async reframe() {
        const s = get();
        if (!s.currentImage || !s.reframeTargetAr) return;
        await run(
          'reframing',
          'reframeError',
          async () =>
            api.postBrisquelReframe({
              image_b64: await png(s.currentImage!),
              target_ar: s.reframeTargetAr!,
              offset_x: s.reframeOffsetX,
              offset_y: s.reframeOffsetY,
              prompt: s.reframePrompt,
              seed: randomSeed(),
              model: MODEL,
            }),
          (r) => ({ ...withSource(r), toolMode: 'edit', reframeTargetAr: null, reframePrompt: '' }),
        );
      },
      async zoomOut(direction) {
        const s = get();
        if (!s.currentImage) return;
        await run(
          'zoomingOut',
          'zoomOutError',
          async () =>
            api.postBrisquelZoomOut({
              image_b64: await png(s.currentImage!),
              direction,
              prompt: s.zoomOutPrompt,
              seed: randomSeed(),
              model: MODEL,
            }),
          withSource,
        );
      },
      async zoomScale(factor) {
        const s = get();
        if (!s.currentImage) return;
        await run(
          'zoomScaling',
          'zoomScaleError',
          async () =>
            api.postBrisquelZoomScale({
              image_b64: await png(s.currentImage!),
              factor,
              prompt: s.zoomScalePrompt,
              seed: randomSeed(),
              model: MODEL,
            }),
          withSource,
        );
      },
      async removeBackground() {
        const s = get();
        if (!s.currentImage) return;
        await run('removingBg', 'removeBgError', async () => api.postRemoveBackground(await png(s.currentImage!)));
      },
      async performFaceSwap() {
        const s = get();
        // Faces found on another picture (Animate's video frame, an older image) are never sent.
        const ownFaces = s.faceSwapFacesOrigin === RETOUCH_IMAGE_ORIGIN;
        const target = ownFaces ? s.faceSwapTargetIndex : null;
        if (!s.currentImage || !s.faceSwapSourceImage || (!s.faceSwapSwapAll && target === null)) return;
        await run(
          'swappingFace',
          'faceSwapError',
          async () =>
            api.postFaceSwap({
              target_image: await png(s.currentImage!),
              ...faceSwapRequest(s.faceSwapSourceImage!, { ...s, faceSwapTargetIndex: target }),
            }),
          () => ({ faceSwapDetectedFaces: [], faceSwapFacesOrigin: null, faceSwapTargetIndex: null }),
        );
      },
      async saveToGallery() {
        const s = get();
        if (!s.currentImage) throw new Error('No image to save');
        const ticket = startOperation(s);
        const { filename } = await api.postBrisquelSave({
          image_b64: await deps.jobs.png(s.currentImage),
          ...(s.sourceFilename !== null ? { source_filename: s.sourceFilename } : {}),
          instruction: s.instruction,
        });
        if (isSamePicture(ticket, get())) set({ savedImages: [...get().savedImages.slice(0, 1), s.currentImage] });
        deps.refreshOutputs();
        return filename;
      },
      async pictureFile() {
        const image = get().currentImage;
        if (!image) throw new Error('No image to save');
        return (await fetch(base64DataUrl('image/png', await png(image)))).blob();
      },
      async saveAsCharacter(shotNumber) {
        const s = get();
        if (!s.currentImage) return false;
        set({ savingCharacter: true });
        try {
          await deps.createCharacter(await deps.jobs.png(s.currentImage), shotNumber);
          return true;
        } catch (err) {
          console.error('[Retouch]', err);
          return false;
        } finally {
          set({ savingCharacter: false });
        }
      },
      async loadRestyleStyles() {
        if (get().restyleStyles.length > 0) return;
        try {
          set({ restyleStyles: await api.fetchRestyleStyles() });
        } catch {
          // The picker reads "No styles loaded".
        }
      },
      async loadLutList() {
        if (get().lutList.length > 0) return;
        try {
          set({ lutList: sortByLabel(await deps.fetchLutList()) });
        } catch {
          // The "LUT Presets" group stays hidden.
        }
      },
    };
  };
}
