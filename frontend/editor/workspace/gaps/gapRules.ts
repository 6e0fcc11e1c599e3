// What the gap modal asks the server and where it puts the answer.
import { lastPathComponent, type EditorAsset, type EditorClip, type EditorTrack, type PlacedMedia, type TimelineGap } from '../../model';

export type GapMode = 'text-to-video' | 'image-to-video' | 'text-to-image';

export const gapModes: readonly [GapMode, string][] = [
  ['text-to-video', 'Text to Video'],
  ['image-to-video', 'Image to Video'],
  ['text-to-image', 'Text to Image'],
];

export function formatGapTime(seconds: number): string {
  const tenths = Math.round(seconds * 10);
  const minutes = Math.floor(tenths / 600);
  const rest = tenths - minutes * 600;
  return `${minutes}:${String(Math.floor(rest / 10)).padStart(2, '0')}.${rest % 10}`;
}

const assetPath = (clipId: string | undefined, clips: readonly EditorClip[], assets: readonly EditorAsset[]) => {
  const clip = clips.find((c) => c.id === clipId);
  return clip ? assets.find((a) => a.id === clip.assetId)?.path : undefined;
};

export function suggestBody(gap: TimelineGap, prompt: string, clips: readonly EditorClip[], assets: readonly EditorAsset[]) {
  const body: { context: string; before_clip_path?: string; after_clip_path?: string } = { context: prompt };
  const before = assetPath(gap.beforeClipId, clips, assets);
  const after = assetPath(gap.afterClipId, clips, assets);
  if (before) body.before_clip_path = before;
  if (after) body.after_clip_path = after;
  return body;
}

export const generateBody = (gap: TimelineGap, prompt: string, mode: GapMode, projectId: string | null) => ({
  prompt: prompt.trim(),
  mode,
  duration: gap.end - gap.start,
  project_id: projectId ?? '',
});

export interface GapAnswer {
  path?: string;
  name?: string;
  duration?: number;
  width?: number;
  height?: number;
  has_audio?: boolean;
}

export type GapPlacement = { item: PlacedMedia; trackId: string; start: number } | { error: string } | null;

/**
 * The clip an answer places: on the gap's track, or, for a gap on a sound track, on the first
 * video track, since a picture cannot lie on a sound track. Null when the answer has no file.
 */
export function gapPlacement(answer: GapAnswer, gap: TimelineGap, mode: GapMode, tracks: readonly EditorTrack[]): GapPlacement {
  if (!answer.path) return null;
  const track = tracks.find((t) => t.id === gap.trackId);
  const target = track && track.kind === 'video' ? track : tracks.find((t) => t.kind === 'video');
  if (!target) return { error: 'No video track to place the generated clip on' };
  return {
    trackId: target.id,
    start: gap.start,
    item: {
      path: answer.path,
      type: mode === 'text-to-image' ? 'image' : 'video',
      name: answer.name || lastPathComponent(answer.path) || 'Generated',
      duration: answer.duration || gap.end - gap.start,
      width: answer.width || 1920,
      height: answer.height || 1080,
      source_component: 'fiskarel-gap-gen',
      has_audio: answer.has_audio,
    },
  };
}
