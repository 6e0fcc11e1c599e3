// The render job's description, built from the document: each clip at its timeline place, each
// transition with the two clips it joins, every sound clip of each audio track, titles and
// subtitles with what the server needs to draw them.
import { defaultSubtitleStyle, hasTransition } from './defaults';
import {
  isTitle,
  manifestSubtitleStyle,
  manifestSubtitles,
  manifestTitleStyle,
  type ManifestSubtitleStyle,
  type ManifestTextStyle,
} from './manifestText';
import type { ClipColorCorrection, DuckingSettings, EditorClip, EditorTrack, Subtitle, SubtitleStyle } from './records';

/** Whether the film carries sound: with it, without it, or sound alone (a WAV). */
export type ExportAudio = 'include' | 'exclude' | 'only';

export interface EditorExportOptions {
  codec?: string;
  crf?: number;
  preset?: string;
  width?: number;
  height?: number;
  fps?: number;
  audio?: ExportAudio;
}

export interface ManifestClip {
  source: string;
  in_point: number;
  out_point: number;
  duration: number;
  speed: number;
  lut: string | null;
  start: number;
  reversed: boolean;
  flip_h: boolean;
  flip_v: boolean;
  color_correction: ClipColorCorrection;
  /** Percent. */
  opacity: number;
  /** Seconds from and to black (over a lower track: from and to what lies below). */
  fade_in: number;
  fade_out: number;
}

/** A clip of an upper video track; higher layers lie over lower ones. */
export interface ManifestUpperClip extends ManifestClip {
  layer: number;
}

export interface ManifestTransition {
  type: string;
  duration: number;
  luma_matte_path: string | null;
  /** The junction: indexes into `v1.clips` of the clip before the cut and the one after. */
  from_clip: number;
  to_clip: number;
}

export interface ManifestSound {
  source: string;
  start: number;
  in_point: number;
  out_point: number;
  speed: number;
  volume: number;
  muted: boolean;
  fade_in: number;
  fade_out: number;
}

export interface ManifestAudioBed {
  source: string;
  volume: number;
  fade_in: number;
  fade_out: number;
  clips: ManifestSound[];
}

export interface ManifestOverlay extends ManifestTextStyle {
  rendered_png: string;
  start: number;
  end: number;
  x: string;
  y: string;
  text: string;
}

export interface RenderManifest {
  v1: { clips: ManifestClip[]; transitions: ManifestTransition[] };
  v2: { overlays: ManifestOverlay[]; clips: ManifestUpperClip[] };
  audio: Partial<Record<'a1' | 'a2' | 'a3', ManifestAudioBed>>;
  ducking_settings: DuckingSettings;
  output: EditorExportOptions & { codec: string; crf: number; preset: string };
  subtitles: { start: number; end: number; text: string }[];
  subtitle_style: ManifestSubtitleStyle;
}

export interface ManifestInput {
  tracks: readonly EditorTrack[];
  clips: readonly EditorClip[];
  duckingSettings: DuckingSettings;
  subtitles?: readonly Subtitle[];
  subtitleStyle?: SubtitleStyle;
}

const byStart = (a: EditorClip, b: EditorClip) => a.startTime - b.startTime;
/** Clips closer than this meet at a cut. */
const meetSlack = 1e-3;

const outPoint = (clip: EditorClip) => clip.trimStart + clip.duration * clip.speed - clip.trimEnd;

const fades = (clip: EditorClip) => ({ fade_in: clip.fadeIn, fade_out: clip.fadeOut });

function manifestClip(clip: EditorClip): ManifestClip {
  const out = outPoint(clip);
  return {
    source: clip.sourcePath,
    in_point: clip.trimStart,
    out_point: out,
    duration: out - clip.trimStart,
    speed: clip.speed,
    lut: clip.lut ?? null,
    start: clip.startTime,
    reversed: clip.reversed,
    flip_h: clip.flipH,
    flip_v: clip.flipV,
    color_correction: { ...clip.colorCorrection },
    opacity: clip.opacity,
    ...fades(clip),
  };
}

function junctions(sequence: readonly EditorClip[]): ManifestTransition[] {
  const transitions: ManifestTransition[] = [];
  for (let i = 1; i < sequence.length; i++) {
    const [a, b] = [sequence[i - 1], sequence[i]];
    if (Math.abs(a.startTime + a.duration - b.startTime) > meetSlack) continue; // a gap: no cut to cross
    const junction = [a.transitionOut, b.transitionIn].find(hasTransition);
    if (junction) {
      transitions.push({
        type: junction.type,
        duration: junction.duration,
        luma_matte_path: junction.luma_matte_path ?? null,
        from_clip: i - 1,
        to_clip: i,
      });
    }
  }
  return transitions;
}

function audioBeds(tracks: readonly EditorTrack[], clips: readonly EditorClip[]): RenderManifest['audio'] {
  const audio: RenderManifest['audio'] = {};
  const audioTracks = tracks.flatMap((track, index) => (track.kind === 'audio' ? [{ track, index }] : [])).slice(0, 3);
  audioTracks.forEach(({ track, index }, n) => {
    const onTrack = clips.filter((clip) => clip.trackIndex === index && (clip.type === 'audio' || clip.type === 'video')).sort(byStart);
    const first = onTrack[0];
    if (!first) return;
    const volume = (clip: EditorClip) => (clip.muted ? 0 : clip.volume * track.volume);
    audio[`a${n + 1}` as 'a1' | 'a2' | 'a3'] = {
      source: first.sourcePath,
      volume: volume(first),
      fade_in: 0,
      fade_out: 0,
      clips: onTrack.map((clip) => ({
        source: clip.sourcePath,
        start: clip.startTime,
        in_point: clip.trimStart,
        out_point: outPoint(clip),
        speed: clip.speed,
        volume: clip.volume * track.volume,
        muted: clip.muted || track.muted,
        ...fades(clip),
      })),
    };
  });
  return audio;
}

export function buildRenderManifest(
  { tracks, clips, duckingSettings, subtitles = [], subtitleStyle = defaultSubtitleStyle }: ManifestInput,
  options?: EditorExportOptions,
): RenderManifest {
  // V1 is the lowest video track; the ones above it are laid over it, the higher the later.
  const videoTracks = tracks.flatMap((track, index) => (track.kind === 'video' ? [index] : []));
  const main = videoTracks[videoTracks.length - 1];
  const pictures = clips.filter((clip) => !isTitle(clip) && clip.type !== 'audio' && tracks[clip.trackIndex]?.kind === 'video');
  const sequence = pictures.filter((clip) => clip.trackIndex === main).sort(byStart);
  const upper = pictures
    .filter((clip) => clip.trackIndex !== main)
    .sort(byStart)
    .map((clip) => ({ ...manifestClip(clip), layer: videoTracks.length - 2 - videoTracks.indexOf(clip.trackIndex) }));

  const overlays = clips.filter(isTitle).map((clip) => ({
    rendered_png: clip.sourcePath,
    start: clip.startTime,
    end: clip.startTime + clip.duration,
    x: '(W-w)/2',
    y: '(H-h)/2',
    ...manifestTitleStyle(clip.textStyle),
  }));

  const output: RenderManifest['output'] = {
    codec: options?.codec ?? 'libx264',
    crf: options?.crf ?? 18,
    preset: options?.preset ?? 'medium',
  };
  if (options) Object.assign(output, { width: options.width, height: options.height, fps: options.fps });
  if (options?.audio) output.audio = options.audio;

  return {
    v1: { clips: sequence.map(manifestClip), transitions: junctions(sequence) },
    v2: { overlays, clips: upper },
    audio: audioBeds(tracks, clips),
    ducking_settings: duckingSettings,
    output,
    subtitles: manifestSubtitles(subtitles),
    subtitle_style: manifestSubtitleStyle(subtitleStyle),
  };
}
