// Tool choice and the settings of the drawing, selection, crop and reframe tools.
import type { StateCreator } from 'zustand';
import {
  chooseTool,
  clampBrushSize,
  clamp,
  createOverlayIds,
  pastedOverlay,
  reframeOffsets,
  type Box,
  type FloatingOverlay,
  type RetouchSelection,
  type RetouchTool,
} from '../model';
import type { RetouchState } from './index';

export type BrushShape = 'round' | 'square' | 'spray';

export interface ToolFields {
  activeTool: RetouchTool;
  toolMode: RetouchTool;
  brushMode: 'erase' | 'restore';
  brushSize: number;
  paintColor: string;
  paintOpacity: number;
  paintHardness: number;
  brushShape: BrushShape;
  fillColor: string;
  fillTolerance: number;
  selection: RetouchSelection | null;
  selectionContiguous: boolean;
  smartSelectPending: boolean;
  clipboardImage: string | null;
  floatingOverlays: FloatingOverlay[];
  activeOverlayId: string | null;
  cropAspect: string | null;
  cropRect: Box | null;
  instruction: string;
  referenceImages: string[];
  refStrength: number;
  reframeTargetAr: string | null;
  reframeAnchorX: number;
  reframeAnchorY: number;
  reframeOffsetX: number;
  reframeOffsetY: number;
  reframePrompt: string;
  zoomOutPrompt: string;
  zoomScalePrompt: string;
  restyleCategory: string;
  restyleStrength: number;
}

export interface ToolActions {
  selectRetouchTool(tool: RetouchTool): void;
  setActiveTool(tool: RetouchTool): void;
  setToolMode(mode: RetouchTool): void;
  setBrushMode(mode: 'erase' | 'restore'): void;
  setBrushSize(size: number): void;
  setPaintColor(color: string): void;
  setPaintOpacity(opacity: number): void;
  setPaintHardness(hardness: number): void;
  setBrushShape(shape: BrushShape): void;
  setFillColor(color: string): void;
  setFillTolerance(tolerance: number): void;
  setSelection(selection: RetouchSelection | null): void;
  clearSelection(): void;
  setSelectionContiguous(on: boolean): void;
  setSmartSelectPending(on: boolean): void;
  setCropAspect(aspect: string | null): void;
  setCropRect(rect: Box | null): void;
  setInstruction(text: string): void;
  addReference(dataUrl: string): void;
  removeReference(position: number): void;
  clearReferences(): void;
  pasteClipboard(): void;
  updateOverlay(id: string, fields: Partial<FloatingOverlay>): void;
  removeOverlay(id: string): void;
  setActiveOverlayId(id: string | null): void;
  setReframeTargetAr(aspect: string | null): void;
  setReframeAnchor(x: number, y: number): void;
  setReframeOffset(x: number, y: number): void;
  setReframePrompt(text: string): void;
  setZoomOutPrompt(text: string): void;
  setZoomScalePrompt(text: string): void;
  setRestyleCategory(category: string): void;
}

export type ToolSlice = ToolFields & ToolActions;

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
