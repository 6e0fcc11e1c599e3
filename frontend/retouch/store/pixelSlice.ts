// The colour and pixel work done in the page: tone, tables, film look, resize, crop,
// fill, selections, clipboard and overlays, and the end of a paint stroke.
import type { StateCreator } from 'zustand';
import { base64DataUrl, base64Part } from '../../shell/media';
import {
  FILM_DEFAULTS,
  FILM_RANGES,
  TONE_DEFAULTS,
  checkResize,
  clampFilm,
  clampTone,
  clearByMask,
  createFrameScheduler,
  fitInside,
  hasTone,
  isSameImage,
  isSamePicture,
  maskFromRed,
  overlayNaturalRect,
  planFilmRender,
  resampleMask,
  resetFilmPatch,
  startOperation,
  wandMode,
  filmValuesOf,
  type FilmAmount,
  type Picture,
  type PixelBuffer,
  type ToneValues,
} from '../model';
import type { RetouchDeps } from './deps';
import type { NamedSetters, PixelFields, PixelSlice, RetouchState, ToneField } from './state';

const setterName = (field: string) => `set${field[0].toUpperCase()}${field.slice(1)}` as keyof NamedSetters;

export const PIXEL_DEFAULTS: PixelFields = {
  ...TONE_DEFAULTS,
  ...FILM_DEFAULTS,
  opticalBaseImage: null,
  applyingLut: false,
  chosenLut: null,
  lutError: null,
  resizeError: null,
};

const toneOf = (s: ToneValues): ToneValues => ({
  brightness: s.brightness,
  contrast: s.contrast,
  saturation: s.saturation,
  redShift: s.redShift,
  greenShift: s.greenShift,
  blueShift: s.blueShift,
  gamma: s.gamma,
});

function cropPixels(image: PixelBuffer, x: number, y: number, w: number, h: number): PixelBuffer {
  const out = new Uint8ClampedArray(w * h * 4);
  for (let row = 0; row < h; row++) {
    const sy = y + row;
    if (sy < 0 || sy >= image.height) continue;
    for (let col = 0; col < w; col++) {
      const sx = x + col;
      if (sx < 0 || sx >= image.width) continue;
      const from = (sy * image.width + sx) * 4;
      out.set(image.data.subarray(from, from + 4), (row * w + col) * 4);
    }
  }
  return { data: out, width: w, height: h };
}

export function createPixelSlice(deps: RetouchDeps): StateCreator<RetouchState, [], [], PixelSlice> {
  return (set, get) => {
    const { io, jobs } = deps;
    const film = createFrameScheduler(() => void get().renderFilmLook(), deps.clock);

    /** Reads the current picture's pixels, changes them and lands them as a new entry, unless the picture changed meanwhile. */
    function edit(change: (image: PixelBuffer) => PixelBuffer | null, after: Partial<RetouchState> = {}) {
      return editOffThread(async (image) => {
        const changed = change(await io.pixels(image));
        return changed && io.fromPixels(changed);
      }, after);
    }

    /** The same for work done off the main thread: it takes the picture and answers a new one (null: superseded). */
    async function editOffThread(work: (image: Picture) => Promise<Picture | null>, after: Partial<RetouchState> = {}) {
      const s = get();
      if (!s.currentImage) return false;
      const ticket = startOperation(s);
      const changed = await work(s.currentImage);
      if (!changed || !isSameImage(ticket, get())) return false;
      get().pushHistory(changed);
      set(after);
      return true;
    }

    const quiet = (work: Promise<unknown>) =>
      work.then(
        () => undefined,
        () => undefined,
      );

    const setTone = (field: ToneField, value: number) => set({ [field]: clampTone(value) } as Partial<RetouchState>);
    const setFilm = (field: FilmAmount, value: number) => {
      set({ [field]: clampFilm(field, value) } as Partial<RetouchState>);
      film.schedule();
    };
    const named = Object.fromEntries([
      ...(Object.keys(TONE_DEFAULTS) as ToneField[]).map((f) => [setterName(f), (v: number) => setTone(f, v)]),
      ...(Object.keys(FILM_RANGES) as FilmAmount[]).map((f) => [setterName(f), (v: number) => setFilm(f, v)]),
    ]) as unknown as NamedSetters;

    return {
      ...PIXEL_DEFAULTS,
      ...named,
      setTone,
      resetTone: () => set({ ...TONE_DEFAULTS }),
      async commitTone() {
        const tone = toneOf(get());
        if (!hasTone(tone)) return;
        await quiet(editOffThread((image) => jobs.run(image, { op: 'tone', tone }), { ...TONE_DEFAULTS }));
      },
      setFilm,
      setOptGrainMono(on) {
        set({ optGrainMono: on });
        film.schedule();
      },
      resetOptical() {
        film.cancel();
        jobs.drop('film');
        deps.filmRenders.invalidate();
        set(resetFilmPatch(get()));
      },
      async renderFilmLook() {
        const s = get();
        const plan = planFilmRender(s, filmValuesOf(s));
        if (plan.kind === 'none') return;
        const ticket = deps.filmRenders.next();
        if (plan.kind === 'showBase') {
          set({ opticalBaseImage: plan.base, currentImage: plan.base });
          return;
        }
        set({ opticalBaseImage: plan.base });
        try {
          const out = await jobs.run(plan.base, { op: 'film', film: filmValuesOf(get()) });
          // A reset, a load or a later change made this render pointless.
          if (out && deps.filmRenders.isCurrent(ticket)) set({ currentImage: out });
        } catch {
          // An undecodable base leaves the picture as it is.
        }
      },
      async applyLut(key) {
        const s = get();
        if (!s.currentImage || s.applyingLut) return;
        const ticket = startOperation(s);
        set({ applyingLut: true, lutError: null });
        try {
          await editOffThread((image) => jobs.run(image, { op: 'lut', lutKey: key }), { chosenLut: key });
        } catch (err) {
          // A damaged table says why; the picture stays.
          if (isSamePicture(ticket, get())) set({ lutError: err instanceof Error ? err.message : String(err) });
        } finally {
          if (isSamePicture(ticket, get())) set({ applyingLut: false });
        }
      },
      async resizeImage(width, height) {
        const check = checkResize(width, height);
        if (check.kind === 'ignore') return false;
        if (check.kind === 'refuse') {
          set({ resizeError: check.message });
          return false;
        }
        set({ resizeError: null });
        try {
          return await editOffThread((image) => jobs.run(image, { op: 'resize', width: check.width, height: check.height }));
        } catch (err) {
          set({ resizeError: err instanceof Error ? err.message : String(err) });
          return false;
        }
      },
      async commitCrop() {
        const r = get().cropRect;
        if (!r) return;
        await quiet(
          edit((image) => cropPixels(image, Math.round(r.x), Math.round(r.y), Math.round(r.w), Math.round(r.h)), {
            toolMode: 'edit',
            cropAspect: null,
            cropRect: null,
          }),
        );
      },
      async fillAt(x, y) {
        const s = get();
        const fill = { x: Math.round(x), y: Math.round(y), color: s.fillColor, opacity: s.paintOpacity, tolerance: s.fillTolerance };
        await quiet(editOffThread((image) => jobs.run(image, { op: 'fill', ...fill })));
      },
      async wandSelect(x, y, m) {
        const s = get();
        if (!s.currentImage) return;
        const image = s.currentImage;
        const ticket = startOperation(s);
        const data = await jobs
          .run(image, {
            op: 'wand',
            x: Math.round(x),
            y: Math.round(y),
            tolerance: s.fillTolerance,
            contiguous: s.selectionContiguous,
            previous: s.selection?.type === 'mask' ? s.selection : null,
            mode: wandMode(m),
          })
          .catch(() => null);
        if (!data || !isSameImage(ticket, get())) return;
        set({ selection: { type: 'mask', data, w: image.width, h: image.height } });
      },
      async smartSelect(points, labels) {
        const s = get();
        if (!s.currentImage) return;
        const picture = s.currentImage;
        const ticket = startOperation(s);
        set({ smartSelectPending: true });
        try {
          const { mask_b64 } = await deps.api.postSmartSelect({ image_b64: await jobs.png(picture), points, point_labels: labels });
          const mask = await io.pixels(await io.fromBase64(mask_b64));
          // An answer for a picture that changed meanwhile describes other pixels.
          if (!isSameImage(ticket, get())) return;
          set({ selection: resampleMask(maskFromRed(mask), picture) });
        } catch {
          // No message: the veil goes and nothing else changes.
        } finally {
          if (isSamePicture(ticket, get())) set({ smartSelectPending: false });
        }
      },
      async copySelection() {
        const s = get();
        const sel = s.selection;
        if (!s.currentImage || !sel) return;
        const image = await io.pixels(s.currentImage).catch(() => null);
        if (!image) return;
        const copy = sel.type === 'rect' ? cropPixels(image, sel.x, sel.y, sel.w, sel.h) : clearByMask(image, resampleMask(sel, image), 0);
        // The copy leaves the page (the system clipboard), so it is a PNG.
        const png = base64DataUrl('image/png', await jobs.png(await io.fromPixels(copy)));
        set({ clipboardImage: png });
        deps.writeClipboard(png);
      },
      async cutSelection() {
        // The delete waits for the copy, so the copy reads the pixels before they go.
        await get().copySelection();
        await get().deleteSelection();
      },
      async deleteSelection() {
        const sel = get().selection;
        if (!sel) return;
        await quiet(
          edit(
            (image) => {
              if (sel.type === 'mask') return clearByMask(image, sel, 1);
              for (let y = Math.max(0, sel.y); y < Math.min(image.height, sel.y + sel.h); y++) {
                const row = y * image.width;
                image.data.fill(0, (row + Math.max(0, sel.x)) * 4, (row + Math.min(image.width, sel.x + sel.w)) * 4);
              }
              return image;
            },
            { selection: null },
          ),
        );
      },
      async commitOverlay(id, { rx, ry }) {
        const s = get();
        const overlay = s.floatingOverlays.find((o) => o.id === id);
        if (!overlay || !s.currentImage) return;
        try {
          const picture = await io.pixels(await io.fromBase64(base64Part(overlay.content)));
          const done = await edit((image) => io.drawInto(image, picture, fitInside(picture, overlayNaturalRect(overlay, rx, ry))));
          if (done) get().removeOverlay(id);
        } catch {
          // An overlay that cannot be drawn stays for another try.
        }
      },
      async commitAllOverlays(scale) {
        for (const o of [...get().floatingOverlays]) await get().commitOverlay(o.id, scale);
      },
      commitStroke(picture) {
        if (get().currentImage) get().pushHistory(picture);
      },
    };
  };
}
