// The editor store's fields and what they start as. The document's parts are fields of their
// own; the actions are declared beside them so components and tests share one type.
import type { EditorExportStatus, EditorProject, MediaBinItem } from '../editorRecords';
import type { ExportForm } from '../export/exportForm';
import {
  copyDefaultTracks,
  defaultDuckingSettings,
  defaultKeybindings,
  defaultSubtitleStyle,
  defaultTimelineHeight,
  type ClipTransition,
  type DuckingSettings,
  type EditorAsset,
  type EditorClip,
  type EditorClipboard,
  type EditorExportOptions,
  type EditorTrack,
  type AssetTake,
  type Keybindings,
  type LassoRect,
  type PlacedMedia,
  type Subtitle,
  type SubtitleStyle,
  type TimelineGap,
  type TrackKind,
  type UndoSnapshot,
} from '../model';

export type EditorTool = 'select' | 'track-select-forward' | 'blade' | 'ripple' | 'roll' | 'slip' | 'slide';
export type EditorPanel = 'media' | 'inspector' | 'effects' | 'keys' | 'ship';
export type EditorMode = 'edit' | 'ship';
export type TimelineViewMode = 'timeline' | 'storyboard';
export type PreviewQuality = 1 | 0.5 | 0.25;

export interface EditorFields {
  projects: EditorProject[];
  currentProjectId: string | null;
  isDirty: boolean;
  lastSavedAt: number | null;
  /** The server's `updated_at` of the copy the open document was opened from or last saved as. */
  savedStamp: string | null;
  assets: EditorAsset[];
  tracks: EditorTrack[];
  clips: EditorClip[];
  playheadPosition: number;
  zoomLevel: number;
  scrollOffset: number;
  selectedClipIds: ReadonlySet<string>;
  snapEnabled: boolean;
  inPoint: number | null;
  outPoint: number | null;
  isPlaying: boolean;
  shuttleSpeed: number;
  loopEnabled: boolean;
  activeTool: EditorTool;
  activePanel: EditorPanel;
  inspectedClipId: string | null;
  timelineHeight: number;
  editorMode: EditorMode;
  mediaPoolVisible: boolean;
  mediaPoolWidth: number;
  inspectorWidth: number;
  subtitles: Subtitle[];
  subtitleStyle: SubtitleStyle;
  duckingSettings: DuckingSettings;
  clipboard: EditorClipboard | null;
  lassoRect: LassoRect | null;
  previewQuality: PreviewQuality;
  timelineViewMode: TimelineViewMode;
  gapModalOpen: boolean;
  gapModalGap: TimelineGap | null;
  mediaBin: MediaBinItem[];
  exportJobId: string | null;
  exportProgress: number;
  exportStatus: EditorExportStatus | null;
  /** The export form's choices for the open project; null until the user makes one (a new form). */
  exportForm: ExportForm | null;
  keybindings: Keybindings;
  undoStack: UndoSnapshot[];
  redoStack: UndoSnapshot[];
}

export interface EditorActions {
  // projects and media
  init(): Promise<void>;
  loadProject(id: string): Promise<void>;
  createProject(name: string): Promise<void>;
  renameProject(id: string, name: string): Promise<void>;
  deleteProject(id: string): Promise<void>;
  saveProject(): Promise<void>;
  /** Writes a pending change at once, with a request that outlives the page (it is going away). */
  saveBeforeLeaving(): void;
  /** Saves, then shows the project list; false (and still open) when the save failed. */
  closeProject(): Promise<boolean>;
  refreshMediaBin(): Promise<void>;
  // assets and takes
  addAsset(asset: Omit<EditorAsset, 'id' | 'createdAt'>): EditorAsset;
  removeAsset(id: string): void;
  addTakeToAsset(assetId: string, take: Omit<AssetTake, 'createdAt'>): void;
  setAssetActiveTake(assetId: string, index: number): void;
  deleteTakeFromAsset(assetId: string, index: number): void;
  // clips
  addClip(clip: Omit<EditorClip, 'id'>): string;
  addClipFromAsset(item: PlacedMedia, trackId: string, startTime: number): string;
  removeClip(id: string): void;
  updateClip(id: string, changes: Partial<EditorClip>): void;
  moveClip(id: string, startTime: number, trackIndex: number): void;
  trimClipStart(id: string, newStart: number): void;
  trimClipEnd(id: string, newEnd: number): void;
  splitClip(id: string, time: number): void;
  slipClip(id: string, delta: number): void;
  slideClip(id: string, delta: number): void;
  rippleDelete(ids: Iterable<string>): void;
  duplicateClips(ids: readonly string[]): string[];
  setTransition(id: string, side: 'in' | 'out', transition: ClipTransition): void;
  // selection and clipboard
  selectClip(id: string, additive?: boolean): void;
  deselectAll(): void;
  selectAll(): void;
  cutClips(): void;
  copyClips(): void;
  pasteClips(time?: number): void;
  // subtitles
  /** Reads an SRT text into the subtitles as one undo step; returns how many cues it read. */
  importSrt(text: string): number;
  // tracks
  addTrack(kind: TrackKind): void;
  setTrackMuted(id: string, muted: boolean): void;
  setTrackSolo(id: string, solo: boolean): void;
  setTrackLocked(id: string, locked: boolean): void;
  // transport and view
  play(): void;
  pause(): void;
  togglePlayback(): void;
  setPlayheadPosition(seconds: number): void;
  setShuttleSpeed(speed: number): void;
  toggleLoop(): void;
  setInPoint(seconds: number | null): void;
  setOutPoint(seconds: number | null): void;
  setZoomLevel(pixelsPerSecond: number): void;
  setScrollOffset(pixels: number): void;
  setSnapEnabled(enabled: boolean): void;
  setTimelineHeight(pixels: number): void;
  snapToEdge(time: number): number;
  // panels and tools
  setActiveTool(tool: EditorTool): void;
  setActivePanel(panel: EditorPanel): void;
  setInspectedClip(id: string | null): void;
  setEditorMode(mode: EditorMode): void;
  toggleMediaPool(): void;
  setPreviewQuality(quality: PreviewQuality): void;
  setMediaPoolWidth(pixels: number): void;
  setInspectorWidth(pixels: number): void;
  setKeybindings(bindings: Keybindings): void;
  setTimelineViewMode(mode: TimelineViewMode): void;
  openGapModal(gap: TimelineGap): void;
  closeGapModal(): void;
  setLassoRect(rect: LassoRect | null): void;
  commitLasso(): void;
  detectGaps(trackId: string): TimelineGap[];
  // undo
  pushUndo(): void;
  undo(): void;
  redo(): void;
  // export
  /** Answers the reason the server refused the start, or null. */
  startExport(outputPath?: string, options?: EditorExportOptions): Promise<string | null>;
  pollExportStatus(): Promise<void>;
  cancelExport(): Promise<void>;
  /** Forgets a finished or failed export's result, so the form shows again. */
  dismissExport(): void;
  setExportForm(form: ExportForm | null): void;
  // queries
  getTotalDuration(): number;
  getClipAtTime(time: number, trackId?: string): EditorClip | null;
}

export type EditorState = EditorFields & EditorActions;

export const autosaveDelayMs = 2000;

export function initialEditorFields(): EditorFields {
  return {
    projects: [],
    currentProjectId: null,
    isDirty: false,
    lastSavedAt: null,
    savedStamp: null,
    assets: [],
    tracks: copyDefaultTracks(),
    clips: [],
    playheadPosition: 0,
    zoomLevel: 80,
    scrollOffset: 0,
    selectedClipIds: new Set(),
    snapEnabled: true,
    inPoint: null,
    outPoint: null,
    isPlaying: false,
    shuttleSpeed: 0,
    loopEnabled: false,
    activeTool: 'select',
    activePanel: 'media',
    inspectedClipId: null,
    timelineHeight: defaultTimelineHeight,
    editorMode: 'edit',
    mediaPoolVisible: true,
    mediaPoolWidth: 260,
    inspectorWidth: 256,
    subtitles: [],
    subtitleStyle: { ...defaultSubtitleStyle },
    duckingSettings: { ...defaultDuckingSettings },
    clipboard: null,
    lassoRect: null,
    previewQuality: 1,
    timelineViewMode: 'timeline',
    gapModalOpen: false,
    gapModalGap: null,
    mediaBin: [],
    exportJobId: null,
    exportProgress: 0,
    exportStatus: null,
    exportForm: null,
    keybindings: { ...defaultKeybindings },
    undoStack: [],
    redoStack: [],
  };
}
