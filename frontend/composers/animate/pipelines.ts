// What each Animate pipeline shows: one row per tab, in tab order.
import type { AnimatePipeline } from './animateJob';

export interface PipelineConfig {
  key: AnimatePipeline;
  label: string;
  /** The face swap brings its own whole body; the others share the composer. */
  body: 'composer' | 'faceSwap';
  placeholder: string;
  modelSelect: boolean;
  audio: boolean;
  frames: boolean;
  /** Source video and reference image, for an edit of an existing video. */
  editSources: boolean;
  /** Builder or freeform prompt, length, enhancement and camera movement. */
  generates: boolean;
}

const composer = { body: 'composer', audio: false, frames: false, editSources: false, modelSelect: false, generates: true } as const;

export const PIPELINES: Record<AnimatePipeline, PipelineConfig> = {
  i2v: {
    ...composer,
    key: 'i2v',
    label: 'Image',
    placeholder: 'Optional: describe what should move and happen...',
    modelSelect: true,
    frames: true,
  },
  t2v: {
    ...composer,
    key: 't2v',
    label: 'Text',
    placeholder: 'Describe the scene: subjects, actions, lighting, camera, audio...',
    modelSelect: true,
  },
  a2v: {
    ...composer,
    key: 'a2v',
    label: 'Audio',
    placeholder: 'Optional: describe what the subject does while speaking...',
    audio: true,
    frames: true,
  },
  face: { ...composer, key: 'face', label: 'Face', body: 'faceSwap', placeholder: '', generates: false },
  v2v: {
    ...composer,
    key: 'v2v',
    label: 'Edit',
    placeholder: "Describe what to change (e.g. 'Remove the background person')...",
    editSources: true,
    generates: false,
  },
};

/** The tabs, in the order they show. */
export const PIPELINE_TABS = Object.values(PIPELINES);
