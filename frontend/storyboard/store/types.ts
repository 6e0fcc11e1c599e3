// The storyboard store's state and actions, and what its slices share.
import type { QueueItem } from '../../shell/api/types';
import type { CharacterReference } from '../../shell/api/types';
import type { ShotJobItem } from '../model/jobMessages';
import type { ProjectState, PerProjectState } from '../model/openProject';
import type { ReferenceRunner } from '../model/referenceRunner';
import type { DurationOption, FrameMode, GuidedChoices, StoryboardProject, StoryboardStage, Synopsis, VideoMode } from '../model/records';
import type * as storyboardClient from '../storyboardClient';
import type { ReferencePhase } from '../storyboardClient';
import type { Character } from '../storyboardRecords';
import type { TextSaves } from './textSaves';

export interface StoryboardFields extends ProjectState, PerProjectState {
  projects: StoryboardProject[];
  durations: DurationOption[];
  characters: Character[];
  characterGenerating: string | null;
  characterGenQueue: string[];
  characterEditingRef: { cid: string; shotNumber: number } | null;
  skipCharacters: boolean;
  loading: boolean;
  error: string | null;
}

export interface ProjectActions {
  init(): Promise<void>;
  loadProject(id: string): Promise<void>;
  createProject(): Promise<void>;
  createManualProject(name?: string): Promise<void>;
  deleteProject(id: string): Promise<void>;
  setSkipCharacters(flag: boolean): void;
  setConcept(text: string): void;
  setMedium(key: string): void;
  setImageModel(key: ProjectState['imageModel']): void;
  setDuration(seconds: number): void;
  submitConcept(): Promise<void>;
  generateSynopses(): Promise<void>;
  selectSynopsis(synopsis: Synopsis): void;
  updateSynopsis(index: number, fields: Partial<Synopsis>): void;
  regenerateSingleSynopsis(index: number): Promise<void>;
  generateStyle(): Promise<void>;
  confirmStyle(styleKey: string, name?: string): Promise<void>;
  confirmCharacters(): Promise<void>;
  generateBreakdown(): Promise<void>;
  goToStage(stage: StoryboardStage): void;
  clearError(): void;
  reset(): void;
}

export interface ShotActions {
  addShot(insertAfter?: number): Promise<void>;
  reorderShot(from: number, toAfter: number): Promise<void>;
  deleteShot(n: number): Promise<void>;
  updateShotDuration(n: number, seconds: number): Promise<void>;
  updateShotMeta(n: number, field: 'shot_type' | 'camera_angle', value: string): Promise<void>;
  updateShotPrompt(n: number, text: string): void;
  refineShotPrompt(n: number, text: string): Promise<void>;
  generateAllImages(): Promise<void>;
  generateShotImage(n: number): Promise<void>;
  setShotFrameMode(n: number, mode: FrameMode): void;
  confirmVideoConfig(): Promise<void>;
  generateMotionPrompts(): Promise<void>;
  updateMotionPrompt(n: number, text: string): void;
  regenerateMotionPrompt(n: number): Promise<void>;
  updateShotVideoMode(n: number, mode: VideoMode): void;
  generateAllVideos(): Promise<void>;
  generateShotVideo(n: number): Promise<void>;
  loadImageTakes(n: number): Promise<void>;
  loadShotTakes(n: number): Promise<void>;
  activateShotImageTake(n: number, takeId: string): Promise<void>;
  activateShotTake(n: number, takeId: string): Promise<void>;
  deleteShotImageTake(takeId: string, n: number): Promise<void>;
  deleteShotTake(takeId: string, n: number): Promise<void>;
  /** A shot job's update from the storyboard's event connection. */
  _applyShotJob(item: ShotJobItem): void;
  /** The generating marks of the open project rebuilt from the queue (after missed messages). */
  _rebuildShotMarks(): void;
}

export interface CharacterActions {
  /** Resolves true when the list was loaded. */
  loadCharacters(): Promise<boolean>;
  createCharacter(
    name: string,
    description: string,
    tags?: string[],
    style?: string,
    handle?: string,
    guidedChoices?: GuidedChoices,
  ): Promise<Character | undefined>;
  renameCharacter(id: string, name: string): Promise<void>;
  updateCharacterTags(id: string, tags: string[]): Promise<void>;
  updateCharacterDescription(id: string, text: string): Promise<void>;
  deleteCharacter(id: string): Promise<void>;
  toggleCharacterSelection(id: string): void;
  generateCharacterRefs(id: string, phase?: ReferencePhase): Promise<void>;
  regenerateCharacterRef(id: string, n: number): Promise<void>;
  editCharacterRef(id: string, n: number, instruction: string, seed?: number): Promise<void>;
  propagateEdit(id: string, instruction: string, source: number, targets: number[], seed?: number): Promise<void>;
  _updateCharacterRef(characterId: string, ref: CharacterReference): void;
  _wizardProcessCurrent(): Promise<void>;
  wizardApproveFront(): Promise<void>;
  wizardApproveCharacter(): Promise<void>;
  wizardRegenerateFront(): Promise<void>;
  wizardRegenerateAngles(): Promise<void>;
  /** Runs the generation that failed last again. */
  wizardRetry(): Promise<void>;
  wizardSkip(): Promise<void>;
  /** Resolves true when the character was created; on false the form keeps what was typed. */
  createCharacterFromUpload(file: Blob, name: string, angle: string, style: string, guidedChoices?: GuidedChoices): Promise<boolean>;
  wizardApproveDescription(text: string): Promise<void>;
  wizardRegenerateDescription(): Promise<void>;
  closeWizard(): void;
}

export type StoryboardState = StoryboardFields & ProjectActions & ShotActions & CharacterActions;

export type StoryboardApi = typeof storyboardClient;

export interface SliceContext {
  set: (patch: Partial<StoryboardState> | ((s: StoryboardState) => Partial<StoryboardState>)) => void;
  get: () => StoryboardState;
  api: StoryboardApi;
  saves: TextSaves;
  runner: ReferenceRunner;
  queueItems: () => readonly QueueItem[];
  /** The failure wording the storyboard shows. */
  fail: (err: unknown, context?: string) => void;
}
