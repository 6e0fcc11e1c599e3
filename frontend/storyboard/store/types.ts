// The storyboard store's state and actions, and what its slices share.
import type { CharacterStore } from '../../characters';
import type { QueueItem } from '../../shell/api/types';
import type { ShotJobItem } from '../model/jobMessages';
import type { ProjectState, PerProjectState } from '../model/openProject';
import type { DurationOption, FrameMode, StoryboardProject, StoryboardStage, Synopsis, VideoMode } from '../model/records';
import type { StageMove } from '../model/stages';
import type * as storyboardClient from '../storyboardClient';
import type { TextSaves } from './textSaves';

export interface StoryboardFields extends ProjectState, PerProjectState {
  projects: StoryboardProject[];
  durations: DurationOption[];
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
  /** A move of the stage machine that stays in the page; nothing when its guard fails. */
  stageMove(action: StageMove): void;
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

export type StoryboardState = StoryboardFields & ProjectActions & ShotActions;

export type StoryboardApi = typeof storyboardClient;

export interface SliceContext {
  set: (patch: Partial<StoryboardState> | ((s: StoryboardState) => Partial<StoryboardState>)) => void;
  get: () => StoryboardState;
  api: StoryboardApi;
  saves: TextSaves;
  /** The character library the project casts from. */
  characters: CharacterStore;
  queueItems: () => readonly QueueItem[];
  /** The failure wording the storyboard shows. */
  fail: (err: unknown, context?: string) => void;
}
