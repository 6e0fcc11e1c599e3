// Records of the timeline editor's project document. Times are seconds; media paths are
// paths on the server's machine. Field names are those of the stored document.

export type TrackKind = 'video' | 'audio';
export type ClipType = 'video' | 'image' | 'audio' | 'text';
export type MediaType = 'video' | 'image' | 'audio';

export interface EditorTrack {
  id: string;
  name: string;
  kind: TrackKind;
  muted: boolean;
  solo: boolean;
  locked: boolean;
  volume: number;
  height: number;
}

export interface ClipTransition {
  type: string;
  duration: number;
  luma_matte_path?: string;
}

export interface ClipColorCorrection {
  brightness: number;
  contrast: number;
  saturation: number;
  temperature: number;
  tint: number;
  exposure: number;
  highlights: number;
  shadows: number;
}

export interface TitleTextStyle {
  text: string;
  fontFamily: string;
  fontSize: number;
  fontWeight: string;
  fontStyle: string;
  color: string;
  backgroundColor: string;
  textAlign: string;
  positionX: number;
  positionY: number;
  strokeColor: string;
  strokeWidth: number;
  shadowColor: string;
  shadowBlur: number;
  letterSpacing: number;
  lineHeight: number;
  maxWidth: number;
  padding: number;
  borderRadius: number;
  opacity: number;
}

export interface EditorClip {
  id: string;
  assetId: string | null;
  sourcePath: string;
  type: ClipType;
  /** Position of the clip's track in the document's track list, not a track id. */
  trackIndex: number;
  startTime: number;
  duration: number;
  trimStart: number;
  trimEnd: number;
  speed: number;
  reversed: boolean;
  muted: boolean;
  volume: number;
  flipH: boolean;
  flipV: boolean;
  opacity: number;
  fadeIn: number;
  fadeOut: number;
  transitionIn: ClipTransition;
  transitionOut: ClipTransition;
  colorCorrection: ClipColorCorrection;
  colorLabel: string;
  linkedClipIds?: string[];
  takeIndex?: number;
  lut?: string | null;
  textStyle?: TitleTextStyle;
}

export interface AssetTake {
  url: string;
  path: string;
  thumbnail?: string;
  createdAt: number;
}

export interface EditorAsset {
  id: string;
  createdAt: number;
  type: MediaType;
  path: string;
  url: string;
  name: string;
  duration: number;
  width: number;
  height: number;
  source_component: string;
  thumbnail?: string;
  prompt?: string;
  takes?: AssetTake[];
  activeTakeIndex?: number;
}

export interface Subtitle {
  id: string;
  start: number;
  end: number;
  text: string;
}

export interface SubtitleStyle {
  fontFamily: string;
  fontSize: number;
  color: string;
  align: string;
  vPosition: number;
  /** What keeps the words readable on any picture; "transparent" (or a width of 0) draws none. */
  backgroundColor: string;
  outlineColor: string;
  /** Pixels of the 1080-line picture, around each letter. */
  outlineWidth: number;
  /** Drawn 2 pixels right and down, unblurred. */
  shadowColor: string;
}

export interface DuckingSettings {
  target_db: number;
  attack_ms: number;
  release_ms: number;
}

export interface GlobalSettings {
  target_resolution: { width: number; height: number };
  fps: number;
  sample_rate: number;
}

/** The project's saved `data`. */
export interface EditorDocument {
  global_settings: GlobalSettings;
  tracks: EditorTrack[];
  clips: EditorClip[];
  assets: EditorAsset[];
  ducking_settings: DuckingSettings;
  subtitles: Subtitle[];
  subtitleStyle: SubtitleStyle;
}

/** An empty stretch of one track. */
export interface TimelineGap {
  trackId: string;
  start: number;
  end: number;
  beforeClipId?: string;
  afterClipId?: string;
}

/** The undoable parts of the open document. */
export interface EditorTimeline {
  tracks: EditorTrack[];
  clips: EditorClip[];
  assets: EditorAsset[];
  subtitles: Subtitle[];
}

export interface EditorSelection {
  selectedClipIds: ReadonlySet<string>;
  inspectedClipId: string | null;
}

/** What the editing operations read and write: the timeline and the selection over it. */
export type EditState = EditorTimeline & EditorSelection;

export interface EditorClipboard {
  clips: EditorClip[];
  copiedAt: number;
}

/** A rectangle in pixels of the visible track area. */
export interface LassoRect {
  startX: number;
  startY: number;
  currentX: number;
  currentY: number;
}

/** A media list entry, a dropped file or a generated result being placed on a track. */
export interface PlacedMedia {
  path: string;
  type?: string;
  name?: string;
  duration?: number;
  width?: number;
  height?: number;
  source_component?: string;
  /** False for a video whose file holds no sound: it is placed without a sound clip. */
  has_audio?: boolean;
}

export type IdMaker = (prefix: string) => string;
