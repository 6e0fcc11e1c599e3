// The storyboard state of a project being opened or created: its fields with the read
// defaults, the stage it lands on, and fresh per-project state, so nothing of the project
// shown before (marks, takes) carries over; the library clears its cast on its own side.
import type { QueueItem } from '../../shell/api/types';
import { marksFromQueue, type ShotJobState } from './jobMessages';
import type {
  ImageModelKey,
  ImageTake,
  StoryboardProject,
  StoryboardShot,
  StoryboardStage,
  StyleRecommendation,
  Synopsis,
  VideoTake,
} from './records';
import { resumeStage } from './stages';

export interface ProjectState {
  currentProject: StoryboardProject | null;
  currentStage: StoryboardStage;
  concept: string;
  medium: string;
  imageModel: ImageModelKey;
  durationSeconds: number | null;
  synopses: Synopsis[];
  selectedSynopsis: Synopsis | null;
  styleRecommendation: StyleRecommendation | null;
  selectedStyle: string | null;
  selectedStyleName: string | null;
  shots: StoryboardShot[];
}

export interface PerProjectState extends Omit<ShotJobState, 'shots'> {
  shotTakes: ReadonlyMap<number, VideoTake[]>;
  imageTakes: ReadonlyMap<number, ImageTake[]>;
}

export const freshPerProjectState = (): PerProjectState => ({
  generating: false,
  generatingShots: new Set(),
  generationProgress: null,
  videoGenerating: false,
  videoGeneratingShots: new Set(),
  videoProgress: null,
  shotTakes: new Map(),
  imageTakes: new Map(),
});

/** Characters need the larger image model: with them on, it replaces the smaller one. */
export const modelFor = (skipCharacters: boolean, model: ImageModelKey): ImageModelKey =>
  !skipCharacters && model === 'z-image' ? 'klein-9b' : model;

/**
 * The name of the stored style key: the recommendation's name for that key (an alternative
 * keeps its own name), else the key; without a key, the recommended name.
 */
export function styleName(key: string | null | undefined, rec: StyleRecommendation | null | undefined): string | null {
  if (!key) return rec?.recommended_name ?? null;
  if (rec) {
    const names: Array<[string | undefined, string | undefined]> = [
      [rec.recommended_lora, rec.recommended_name],
      [rec.alternative_1, rec.alternative_1_name],
      [rec.alternative_2, rec.alternative_2_name],
    ];
    const named = names.find(([k, name]) => k === key && name);
    if (named) return named[1]!;
  }
  return key;
}

/** A fetched project: its fields, its stage, and the marks of its jobs still in the queue. */
export function openedProject(
  project: StoryboardProject,
  queueItems: readonly QueueItem[],
): ProjectState & PerProjectState & { skipCharacters: boolean } {
  return {
    ...freshPerProjectState(),
    ...marksFromQueue(queueItems, project.id),
    currentProject: project,
    currentStage: resumeStage(project),
    concept: project.concept ?? '',
    medium: project.medium || 'freeform',
    imageModel: project.image_model || 'z-image',
    durationSeconds: project.duration_seconds ?? null,
    synopses: project.synopses ?? [],
    selectedSynopsis: project.selected_synopsis ?? null,
    styleRecommendation: project.style_recommendation ?? null,
    selectedStyle: project.selected_style ?? null,
    selectedStyleName: styleName(project.selected_style, project.style_recommendation),
    shots: project.shots ?? [],
    skipCharacters: project.skip_characters ?? false,
  };
}

/**
 * A project just created: empty fields at its first stage; the characters toggle is kept by
 * the caller. With characters on it starts on the image model its characters stage accepts.
 */
export function createdProject(project: StoryboardProject, skipCharacters = true): ProjectState & PerProjectState {
  return {
    ...freshPerProjectState(),
    currentProject: project,
    currentStage: project.mode === 'manual' ? 'style' : 'concept',
    concept: '',
    medium: 'freeform',
    imageModel: modelFor(skipCharacters, 'z-image'),
    durationSeconds: null,
    synopses: [],
    selectedSynopsis: null,
    styleRecommendation: null,
    selectedStyle: null,
    selectedStyleName: null,
    shots: [],
  };
}
