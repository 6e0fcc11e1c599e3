// The body of an Imagine job, built from the panel's choices.
import type { ImageJob } from '../../shell/api/types';
import { parseSeed } from '../composerOptions';

export interface ImagineChoices {
  prompt: string;
  styleKey: string;
  aspectRatio: string;
  seedText: string;
  cameraAngle: string;
  model: string;
  characterIds: readonly string[];
}

/** The caller's part of the job; the submit hook adds `enhance` and `language`. */
export type ImageJobBody = Omit<ImageJob, 'enhance' | 'language'>;

export function buildImageJob(c: ImagineChoices): ImageJobBody {
  return {
    prompt: c.prompt.trim(),
    style: c.styleKey,
    aspect_ratio: c.aspectRatio,
    seed: parseSeed(c.seedText),
    // "Default" and "Auto" both leave the angle to the server.
    camera_angle: c.cameraAngle === 'default' || c.cameraAngle === '' ? undefined : c.cameraAngle,
    model: c.model,
    character_ids: c.characterIds.length > 0 ? [...c.characterIds] : undefined,
  };
}

/** The model's own default style. */
export function modelDefaultStyle(model: string): string {
  return model.startsWith('klein') ? 'klein_default' : 'default';
}

export interface StyleLike {
  key: string;
  category?: string;
}

export function installedStyles<T extends StyleLike>(styles: readonly T[]): T[] {
  return styles.filter((s) => s.key.startsWith('custom_'));
}

/** Presets of a category; under "all" the model's default style leads. */
export function presetStyles<T extends StyleLike>(styles: readonly T[], category: string, model: string): T[] {
  const presets = styles.filter((s) => !s.key.startsWith('custom_'));
  if (category !== 'all') return presets.filter((s) => s.category === category);
  const lead = modelDefaultStyle(model);
  const first = presets.find((s) => s.key === lead);
  return first ? [first, ...presets.filter((s) => s !== first)] : presets;
}

/** A chosen key that the list no longer holds falls back to the model's default. */
export function keptStyleKey(styles: readonly StyleLike[], key: string, model: string): string {
  if (styles.length === 0 || styles.some((s) => s.key === key)) return key;
  return modelDefaultStyle(model);
}

/** Where the strength editor starts: the style's own strength, installed or preset. */
export function initialStrength(style: { strength?: number | null } | undefined): number {
  const s = style?.strength;
  return typeof s === 'number' && Number.isFinite(s) ? s : 1;
}
