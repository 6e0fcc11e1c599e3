// Default values of the document's records, and the values every new clip starts with.
import type {
  ClipColorCorrection,
  ClipTransition,
  DuckingSettings,
  EditorClip,
  EditorTrack,
  GlobalSettings,
  SubtitleStyle,
  TitleTextStyle,
  TrackKind,
} from './records';

export const defaultTrackHeight = 60;

/** The timeline's bars around its tracks (view bar, toolbar, ruler, scroll bar and borders), in pixels. */
export const timelineChromeHeight = 97;
/** The subtitle lane under the tracks: it adds its height to the timeline's, taking no track's room. */
export const subtitleLaneHeight = 29;
/** Tall enough for the default tracks: a new project shows all of them without scrolling. */
export const defaultTimelineHeight = timelineChromeHeight + 4 * defaultTrackHeight;

export function makeTrack(id: string, kind: TrackKind): EditorTrack {
  return { id, name: id, kind, muted: false, solo: false, locked: false, volume: 1, height: defaultTrackHeight };
}

export const defaultTracks: readonly EditorTrack[] = Object.freeze([
  makeTrack('V2', 'video'),
  makeTrack('V1', 'video'),
  makeTrack('A1', 'audio'),
  makeTrack('A2', 'audio'),
]);

export function copyDefaultTracks(): EditorTrack[] {
  return defaultTracks.map((track) => ({ ...track }));
}

export const defaultColorCorrection: Readonly<ClipColorCorrection> = Object.freeze({
  brightness: 0,
  contrast: 0,
  saturation: 0,
  temperature: 0,
  tint: 0,
  exposure: 0,
  highlights: 0,
  shadows: 0,
});

export const defaultDuckingSettings: Readonly<DuckingSettings> = Object.freeze({
  target_db: -18,
  attack_ms: 200,
  release_ms: 500,
});

export const defaultSubtitleStyle: Readonly<SubtitleStyle> = Object.freeze({
  fontFamily: 'Inter, sans-serif',
  fontSize: 24,
  color: '#ffffff',
  align: 'center',
  vPosition: 0.9,
  // An outline and a shadow: white words stay readable on bright footage.
  backgroundColor: 'transparent',
  outlineColor: '#000000',
  outlineWidth: 2,
  shadowColor: 'rgba(0,0,0,0.6)',
});

export const globalSettings: Readonly<GlobalSettings> = Object.freeze({
  target_resolution: Object.freeze({ width: 1920, height: 1080 }),
  fps: 30,
  sample_rate: 48000,
});

export const defaultTitleStyle: Readonly<TitleTextStyle> = Object.freeze({
  text: 'Title Text',
  fontFamily: 'Inter, Arial, sans-serif',
  fontSize: 64,
  fontWeight: 'bold',
  fontStyle: 'normal',
  color: '#FFFFFF',
  backgroundColor: 'transparent',
  textAlign: 'center',
  positionX: 50,
  positionY: 50,
  strokeColor: 'transparent',
  strokeWidth: 0,
  shadowColor: 'rgba(0,0,0,0.5)',
  shadowBlur: 4,
  letterSpacing: 0,
  lineHeight: 1.2,
  maxWidth: 80,
  padding: 0,
  borderRadius: 0,
  opacity: 100,
});

export function noTransition(): ClipTransition {
  return { type: 'none', duration: 0.5 };
}

/** A transition counts only with a type and a length. */
export function hasTransition(transition: ClipTransition | undefined): transition is ClipTransition {
  return !!transition && transition.type !== 'none' && transition.duration > 0;
}

export type NewClipValues = Pick<
  EditorClip,
  | 'trimStart'
  | 'trimEnd'
  | 'speed'
  | 'reversed'
  | 'muted'
  | 'volume'
  | 'flipH'
  | 'flipV'
  | 'opacity'
  | 'fadeIn'
  | 'fadeOut'
  | 'transitionIn'
  | 'transitionOut'
  | 'colorCorrection'
  | 'colorLabel'
>;

/** Fresh objects every time, so no two clips share a transition or a correction. */
export function newClipValues(): NewClipValues {
  return {
    trimStart: 0,
    trimEnd: 0,
    speed: 1,
    reversed: false,
    muted: false,
    volume: 1,
    flipH: false,
    flipV: false,
    opacity: 100,
    fadeIn: 0,
    fadeOut: 0,
    transitionIn: noTransition(),
    transitionOut: noTransition(),
    colorCorrection: { ...defaultColorCorrection },
    colorLabel: 'default',
  };
}
