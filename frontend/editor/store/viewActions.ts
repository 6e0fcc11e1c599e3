// Transport, view, panels and tools: plain setters that neither snapshot nor mark the document.
import * as model from '../model';
import type { EditorActions } from './editorState';
import type { StoreKit } from './storeKit';

type ViewActions = Pick<
  EditorActions,
  | 'play'
  | 'pause'
  | 'togglePlayback'
  | 'setPlayheadPosition'
  | 'setShuttleSpeed'
  | 'toggleLoop'
  | 'setInPoint'
  | 'setOutPoint'
  | 'setZoomLevel'
  | 'setScrollOffset'
  | 'setSnapEnabled'
  | 'setTimelineHeight'
  | 'snapToEdge'
  | 'setActiveTool'
  | 'setActivePanel'
  | 'setInspectedClip'
  | 'setEditorMode'
  | 'toggleMediaPool'
  | 'setPreviewQuality'
  | 'setMediaPoolWidth'
  | 'setInspectorWidth'
  | 'setKeybindings'
  | 'setTimelineViewMode'
  | 'openGapModal'
  | 'closeGapModal'
  | 'setLassoRect'
>;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function viewActions({ set, get }: StoreKit): ViewActions {
  return {
    play: () => set({ isPlaying: true }),
    pause: () => set({ isPlaying: false, shuttleSpeed: 0 }),
    togglePlayback: () => set({ isPlaying: !get().isPlaying, shuttleSpeed: 0 }),
    setPlayheadPosition: (seconds) => set({ playheadPosition: Math.max(0, seconds) }),
    setShuttleSpeed: (speed) => set({ shuttleSpeed: clamp(speed, -8, 8) }),
    toggleLoop: () => set({ loopEnabled: !get().loopEnabled }),
    setInPoint: (inPoint) => set({ inPoint }),
    setOutPoint: (outPoint) => set({ outPoint }),
    setZoomLevel: (pixels) => set({ zoomLevel: clamp(pixels, 5, 1000) }),
    setScrollOffset: (pixels) => set({ scrollOffset: Math.max(0, pixels) }),
    setSnapEnabled: (snapEnabled) => set({ snapEnabled }),
    setTimelineHeight: (pixels) => set({ timelineHeight: clamp(pixels, 120, 600) }),
    snapToEdge(time) {
      const s = get();
      return model.snapToEdge(time, {
        enabled: s.snapEnabled,
        playhead: s.playheadPosition,
        clips: s.clips,
        inPoint: s.inPoint,
        outPoint: s.outPoint,
      });
    },

    setActiveTool: (activeTool) => set({ activeTool }),
    setActivePanel: (activePanel) => set({ activePanel }),
    setInspectedClip: (inspectedClipId) => set({ inspectedClipId }),
    setEditorMode: (editorMode) => set({ editorMode, activePanel: editorMode === 'ship' ? 'ship' : 'media' }),
    toggleMediaPool: () => set({ mediaPoolVisible: !get().mediaPoolVisible }),
    setPreviewQuality: (previewQuality) => set({ previewQuality }),
    setMediaPoolWidth: (pixels) => set({ mediaPoolWidth: clamp(pixels, 160, 500) }),
    setInspectorWidth: (pixels) => set({ inspectorWidth: clamp(pixels, 180, 500) }),
    setKeybindings: (keybindings) => set({ keybindings }),
    setTimelineViewMode: (timelineViewMode) => set({ timelineViewMode }),
    openGapModal: (gap) => set({ gapModalOpen: true, gapModalGap: gap }),
    closeGapModal: () => set({ gapModalOpen: false, gapModalGap: null }),
    setLassoRect: (lassoRect) => set({ lassoRect }),
  };
}
