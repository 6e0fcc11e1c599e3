// The render job's description, built from the document. The main sequence carries no
// timeline positions, and each audio track sends only its first clip; the renderer works
// with what is here.
import { hasTransition } from './defaults';
import type { DuckingSettings, EditorClip, EditorTrack } from './records';

export interface EditorExportOptions {
  codec?: string;
  crf?: number;
  preset?: string;
  width?: number;
  height?: number;
  fps?: number;
}

export interface ManifestClip {
  source: string;
  in_point: number;
  out_point: number;
  duration: number;
  speed: number;
  lut: string | null;
}

export interface ManifestTransition {
  type: string;
  duration: number;
  luma_matte_path: string | null;
}

export interface ManifestAudioBed {
  source: string;
  volume: number;
  fade_in: number;
  fade_out: number;
}

export interface ManifestOverlay {
  rendered_png: string;
  start: number;
  end: number;
  x: string;
  y: string;
}

export interface RenderManifest {
  v1: { clips: ManifestClip[]; transitions: ManifestTransition[] };
  v2: { overlays: ManifestOverlay[] };
  audio: Partial<Record<'a1' | 'a2' | 'a3', ManifestAudioBed>>;
  ducking_settings: DuckingSettings;
  output: EditorExportOptions & { codec: string; crf: number; preset: string };
}

export interface ManifestInput {
  tracks: readonly EditorTrack[];
  clips: readonly EditorClip[];
  duckingSettings: DuckingSettings;
}

const byStart = (a: EditorClip, b: EditorClip) => a.startTime - b.startTime;

function manifestClip(clip: EditorClip): ManifestClip {
  const outPoint = clip.trimStart + clip.duration * clip.speed - clip.trimEnd;
  return {
    source: clip.sourcePath,
    in_point: clip.trimStart,
    out_point: outPoint,
    duration: outPoint - clip.trimStart,
    speed: clip.speed,
    lut: clip.lut ?? null,
  };
}

export function buildRenderManifest({ tracks, clips, duckingSettings }: ManifestInput, options?: EditorExportOptions): RenderManifest {
  const sequence = clips
    .filter((clip) => clip.type !== 'text' && clip.type !== 'audio' && tracks[clip.trackIndex]?.kind === 'video')
    .sort(byStart);

  const transitions: ManifestTransition[] = [];
  for (let i = 1; i < sequence.length; i++) {
    const junction = [sequence[i - 1].transitionOut, sequence[i].transitionIn].find(hasTransition);
    if (junction) {
      transitions.push({ type: junction.type, duration: junction.duration, luma_matte_path: junction.luma_matte_path ?? null });
    }
  }

  const audio: RenderManifest['audio'] = {};
  const audioTracks = tracks.flatMap((track, index) => (track.kind === 'audio' ? [{ track, index }] : [])).slice(0, 3);
  audioTracks.forEach(({ track, index }, n) => {
    const first = clips.filter((clip) => clip.trackIndex === index && (clip.type === 'audio' || clip.type === 'video')).sort(byStart)[0];
    if (!first) return;
    audio[`a${n + 1}` as 'a1' | 'a2' | 'a3'] = {
      source: first.sourcePath,
      volume: first.muted ? 0 : first.volume * track.volume,
      fade_in: 0,
      fade_out: 0,
    };
  });

  const overlays = clips
    .filter((clip) => clip.type === 'text')
    .map((clip) => ({
      rendered_png: clip.sourcePath,
      start: clip.startTime,
      end: clip.startTime + clip.duration,
      x: '(W-w)/2',
      y: '(H-h)/2',
    }));

  const output: RenderManifest['output'] = {
    codec: options?.codec ?? 'libx264',
    crf: options?.crf ?? 18,
    preset: options?.preset ?? 'medium',
  };
  if (options) Object.assign(output, { width: options.width, height: options.height, fps: options.fps });

  return { v1: { clips: sequence.map(manifestClip), transitions }, v2: { overlays }, audio, ducking_settings: duckingSettings, output };
}
