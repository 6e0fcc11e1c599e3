// The two jobs of the restyle panel, built from its fields.
import { parseSeed } from '../../../shell/format';
import type { Trim } from '../../../widgets/model/trimMath';
import type { LofteEditJob, VeluntJob, VeluntPreset } from '../../../shell/api/types';
import { sentColours, type ColourMap } from './colour';

export type RetextureMode = 'preset' | 'ai_edit';

export const retextureFpsOptions: readonly number[] = [6, 12, 18, 24, 30];

export interface SeedLock {
  lockSeed: boolean;
  seedText: string;
}

/** The seed sent: only with the lock on and a number in the field. */
const lockedSeed = ({ lockSeed, seedText }: SeedLock) => (lockSeed ? parseSeed(seedText) : undefined);

export interface PresetFields extends SeedLock {
  videoPath: string;
  preset: VeluntPreset | undefined;
  colours: ColourMap;
  outputFps: number;
  trim: Trim | null;
  prompt: string;
  enhancePrompt: boolean;
}

export function buildPresetBody(f: PresetFields): VeluntJob {
  const body: VeluntJob = {
    video_path: f.videoPath,
    preset: f.preset?.key ?? '',
    output_fps: f.outputFps,
    trim_start: f.trim?.start ?? null,
    trim_end: f.trim?.end ?? null,
    enable_vision: f.enhancePrompt,
    lock_seed: f.lockSeed,
    control_type: 'canny',
  };
  if (f.prompt.trim()) body.prompt = f.prompt.trim();
  const seed = lockedSeed(f);
  if (seed !== undefined) body.seed = seed;
  const colours = sentColours(f.colours, f.preset);
  if (Object.keys(colours).length) body.parameters = colours;
  return body;
}

export interface EditFields extends SeedLock {
  videoPath: string;
  instruction: string;
  referencePath: string;
  trim: Trim | null;
}

export function buildEditBody(f: EditFields): LofteEditJob {
  const body: LofteEditJob = {
    video_path: f.videoPath,
    prompt: f.instruction.trim(),
    trim_start: f.trim?.start ?? null,
    trim_end: f.trim?.end ?? null,
  };
  if (f.referencePath) body.ref_image_path = f.referencePath;
  const seed = lockedSeed(f);
  if (seed !== undefined) body.seed = seed;
  return body;
}

export function canSubmit(mode: RetextureMode, videoPath: string, presetKey: string, prompt: string): boolean {
  if (!videoPath) return false;
  return mode === 'preset' ? presetKey !== '' : prompt.trim() !== '';
}

/** The selection at start: the first category and the first preset in it. */
export function initialSelection(presets: readonly VeluntPreset[], categories: readonly string[]) {
  const category = categories[0] ?? presets[0]?.category ?? '';
  const first = presets.find((p) => p.category === category) ?? presets[0];
  return { category, presetKey: first?.key ?? '' };
}
