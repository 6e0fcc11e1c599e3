// Tool choice and the settings of the drawing, selection, crop and reframe tools.
import type { StateCreator } from 'zustand';
import { readAsDataUrl } from '../../shell/media';
import { pictureRefusal } from '../../shell/pictureFile';
import { chooseTool, clampBrushSize, clamp, createOverlayIds, pastedOverlay, reframeOffsets } from '../model';
import type { RetouchState, ToolFields, ToolSlice } from './state';

export const TOOL_DEFAULTS: ToolFields = {
  activeTool: 'edit',
  toolMode: 'edit',
  brushMode: 'erase',
  brushSize: 40,
  paintColor: '#ff0000',
  paintOpacity: 100,
  paintHardness: 100,
  brushShape: 'round',
  fillColor: '#ff0000',
  fillTolerance: 32,
  selection: null,
  selectionContiguous: true,
  smartSelectPending: false,
  clipboardImage: null,
  floatingOverlays: [],
  activeOverlayId: null,
  cropAspect: null,
  cropRect: null,
  instruction: '',
  referenceImages: [],
  refStrength: 0.55,
  reframeTargetAr: null,
  reframeAnchorX: 0.5,
  reframeAnchorY: 0.5,
  reframeOffsetX: 0,
  reframeOffsetY: 0,
  reframePrompt: '',
  zoomOutPrompt: '',
  zoomScalePrompt: '',
  restyleCategory: 'All',
  restyleStrength: 1,
};

const MAX_REFERENCES = 4;

export function createToolSlice(): StateCreator<RetouchState, [], [], ToolSlice> {
  const overlayId = createOverlayIds();
  return (set, get) => {
    function computeOffsets(aspect: string, ax: number, ay: number) {
      const image = get().currentImage;
      if (!image) return;
      const o = reframeOffsets(aspect, { x: ax, y: ay }, image);
      set({ reframeOffsetX: o.x, reframeOffsetY: o.y });
    }
    return {
      ...TOOL_DEFAULTS,
      selectRetouchTool: (tool) => set(chooseTool(tool, get().toolMode)),
      setActiveTool: (tool) => set({ activeTool: tool }),
      setToolMode: (mode) => set({ toolMode: mode }),
      setBrushMode: (mode) => set({ brushMode: mode }),
      setBrushSize: (size) => set({ brushSize: clampBrushSize(size) }),
      setPaintColor: (color) => set({ paintColor: color }),
      setPaintOpacity: (opacity) => set({ paintOpacity: clamp(opacity, 1, 100) }),
      setPaintHardness: (hardness) => set({ paintHardness: clamp(hardness, 0, 100) }),
      setBrushShape: (shape) => set({ brushShape: shape }),
      setFillColor: (color) => set({ fillColor: color }),
      setFillTolerance: (tolerance) => set({ fillTolerance: clamp(tolerance, 0, 255) }),
      setSelection: (selection) => set({ selection }),
      clearSelection: () => set({ selection: null }),
      setSelectionContiguous: (on) => set({ selectionContiguous: on }),
      setSmartSelectPending: (on) => set({ smartSelectPending: on }),
      setCropAspect: (aspect) => set({ cropAspect: aspect }),
      setCropRect: (rect) => set({ cropRect: rect }),
      setInstruction: (text) => set({ instruction: text }),
      addReference(dataUrl) {
        const refs = get().referenceImages;
        if (refs.length >= MAX_REFERENCES) return;
        set({ referenceImages: [...refs, dataUrl], multiRefError: null });
      },
      async addReferenceFile(file) {
        if (get().referenceImages.length >= MAX_REFERENCES) return;
        const refused = await pictureRefusal(file);
        if (refused) return set({ multiRefError: refused });
        try {
          get().addReference(await readAsDataUrl(file));
        } catch {
          set({ multiRefError: `${file.name} could not be read` });
        }
      },
      removeReference: (position) => set({ referenceImages: get().referenceImages.filter((_, i) => i !== position) }),
      clearReferences: () => set({ referenceImages: [], multiRefError: null }),
      pasteClipboard() {
        const content = get().clipboardImage;
        if (content) set({ floatingOverlays: [...get().floatingOverlays, pastedOverlay(overlayId(), content)] });
      },
      updateOverlay: (id, fields) =>
        set({ floatingOverlays: get().floatingOverlays.map((o) => (o.id === id ? { ...o, ...fields, id } : o)) }),
      removeOverlay: (id) =>
        set((s) => ({
          floatingOverlays: s.floatingOverlays.filter((o) => o.id !== id),
          activeOverlayId: s.activeOverlayId === id ? null : s.activeOverlayId,
        })),
      setActiveOverlayId: (id) => set({ activeOverlayId: id }),
      setReframeTargetAr(aspect) {
        set({ reframeTargetAr: aspect });
        if (aspect !== null) computeOffsets(aspect, get().reframeAnchorX, get().reframeAnchorY);
      },
      setReframeAnchor(x, y) {
        set({ reframeAnchorX: x, reframeAnchorY: y });
        const aspect = get().reframeTargetAr;
        if (aspect !== null) computeOffsets(aspect, x, y);
      },
      setReframeOffset: (x, y) => set({ reframeOffsetX: x, reframeOffsetY: y }),
      setReframePrompt: (text) => set({ reframePrompt: text }),
      setZoomOutPrompt: (text) => set({ zoomOutPrompt: text }),
      setZoomScalePrompt: (text) => set({ zoomScalePrompt: text }),
      setRestyleCategory: (category) => set({ restyleCategory: category }),
    };
  };
}
