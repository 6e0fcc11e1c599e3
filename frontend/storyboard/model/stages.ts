// The storyboard's stage machine: the stage orders, which stage an action leads to and
// what it saves on the project first, where a reopened project lands, and the stage dots.
import { conceptGate } from './inputRules';
import type { ImageModelKey, ProjectFields, ProjectMode, StoryboardProject, StoryboardShot, StoryboardStage } from './records';

export const AI_STAGE_ORDER: readonly StoryboardStage[] = [
  'project-list',
  'concept',
  'duration',
  'characters',
  'synopses',
  'style',
  'breakdown',
  'storyboard',
  'motion-prompts',
  'video-generation',
  'final-review',
];

export const MANUAL_STAGE_ORDER: readonly StoryboardStage[] = [
  'project-list',
  'style',
  'characters',
  'storyboard',
  'motion-prompts',
  'video-generation',
  'final-review',
];

const ALL_STAGES: ReadonlySet<string> = new Set(AI_STAGE_ORDER);

/** Stages whose shots take job results; the storyboard's own event connection is open there. */
const SHOT_STAGES: ReadonlySet<StoryboardStage> = new Set(['storyboard', 'motion-prompts', 'video-generation', 'final-review']);

const DOT_STAGES: ReadonlySet<StoryboardStage> = new Set(['concept', 'duration', 'characters', 'synopses', 'style', 'breakdown']);

export const listensForJobs = (stage: StoryboardStage) => SHOT_STAGES.has(stage);
export const showsStageDots = (stage: StoryboardStage) => DOT_STAGES.has(stage);

export function stageOrder(mode: ProjectMode | null | undefined, skipCharacters: boolean): StoryboardStage[] {
  const order = mode === 'manual' ? MANUAL_STAGE_ORDER : AI_STAGE_ORDER;
  return order.filter((s) => !(skipCharacters && s === 'characters'));
}

/** The stage after the characters (or after the style, when characters are skipped). */
const afterCharacters = (mode: ProjectMode): StoryboardStage => (mode === 'manual' ? 'storyboard' : 'breakdown');

export type StoryboardLoadingKey = 'project' | 'synopses' | 'style' | 'breakdown' | 'motion';

export function loadingKey(stage: StoryboardStage): StoryboardLoadingKey {
  switch (stage) {
    // Opening or creating a project.
    case 'project-list':
      return 'project';
    case 'synopses':
      return 'style';
    case 'breakdown':
    case 'storyboard':
      return 'breakdown';
    case 'motion-prompts':
      return 'motion';
    default:
      return 'synopses';
  }
}

/**
 * Whether a stored stage has something to show for the project. The breakdown is only a
 * waiting state, and the synopses and an AI project's style need their proposals.
 */
function stageHasContent(stage: StoryboardStage, project: StoryboardProject): boolean {
  switch (stage) {
    case 'breakdown':
      return false;
    case 'synopses':
      return (project.synopses ?? []).length > 0;
    case 'style':
      return project.mode === 'manual' || !!project.style_recommendation;
    default:
      return true;
  }
}

/**
 * The stage a reopened project lands on: its stored stage, or, when that stage would show
 * an empty view with no way on, the nearest earlier stage that has content.
 */
export function resumeStage(project: StoryboardProject): StoryboardStage {
  const order = stageOrder(project.mode, !!project.skip_characters);
  const first = order[1];
  const stored = project.stage;
  if (!stored || stored === 'project-list' || !ALL_STAGES.has(stored)) return first;
  let i = order.indexOf(stored as StoryboardStage);
  if (i < 0) return stageHasContent(stored as StoryboardStage, project) ? (stored as StoryboardStage) : first;
  while (i > 1 && !stageHasContent(order[i], project)) i -= 1;
  return order[i];
}

export type DotState = 'active' | 'completed' | 'ahead';

export interface DotContext {
  stage: StoryboardStage;
  mode: ProjectMode | null;
  skipCharacters: boolean;
  /** A style is chosen: the characters stage is then its second visit. */
  hasStyle: boolean;
}

/** One dot per stage of the order but the project list; earlier stages are completed. */
export function stageDots(ctx: DotContext): Array<{ stage: StoryboardStage; state: DotState }> {
  const order = stageOrder(ctx.mode, ctx.skipCharacters);
  let current = order.indexOf(ctx.stage);
  // An AI project meets "characters" again after the style; synopses and style are behind it then.
  if (ctx.stage === 'characters' && current >= 0 && ctx.mode !== 'manual' && ctx.hasStyle) current = order.indexOf('breakdown');
  return order.slice(1).map((stage) => ({
    stage,
    state: stage === ctx.stage ? 'active' : current >= 0 && order.indexOf(stage) < current ? 'completed' : 'ahead',
  }));
}

/** What the store knows when an action asks to move. */
export interface StageContext {
  stage: StoryboardStage;
  /** The open project's mode, or null with no project open. */
  mode: ProjectMode | null;
  concept: string;
  medium: string;
  imageModel: ImageModelKey;
  skipCharacters: boolean;
  durationSeconds: number | null;
  hasSynopsis: boolean;
  selectedStyle: string | null;
  shots: readonly StoryboardShot[];
  loading: boolean;
  videoGenerating: boolean;
}

export type StageAction =
  | { type: 'submitConcept' }
  | { type: 'continueToCharacters' }
  | { type: 'generateSynopses' }
  | { type: 'generateStyle' }
  | { type: 'confirmStyle'; styleKey: string }
  | { type: 'confirmCharacters' }
  | { type: 'generateBreakdown' }
  | { type: 'confirmVideoConfig' }
  | { type: 'reviewFinalCut' }
  | { type: 'dot'; stage: StoryboardStage }
  | { type: 'changeStyle' };

/** The server request an action makes after its save. */
export type StageRequest = 'synopses' | 'style' | 'breakdown' | 'motion-prompts';

export interface StageStep {
  to: StoryboardStage;
  /** Project fields saved, and waited for, before anything else; a failed save keeps the stage. */
  save: ProjectFields | null;
  request?: StageRequest;
  /** 'now': the stage is set before the request; 'onAnswer': only once the request succeeds. */
  when: 'now' | 'onAnswer';
  /** What starts once the stage is set: the breakdown, or the pick of the synopsis characters. */
  then?: 'breakdown' | 'pickCharacters';
}

const move = (to: StoryboardStage, extra: Partial<StageStep> = {}): StageStep => ({ to, save: null, when: 'now', ...extra });

/** The moves that stay in the page: no save, no request. */
export type StageMove = Extract<StageAction, { type: 'continueToCharacters' | 'reviewFinalCut' | 'dot' | 'changeStyle' }>;

/** The step an action takes from the context's stage, or null when it does nothing there. */
export function nextStage(ctx: StageContext, action: StageAction): StageStep | null {
  const { stage, mode } = ctx;
  if (!mode) return null;

  switch (action.type) {
    case 'submitConcept':
      if (stage !== 'concept' || !conceptGate(ctx.concept, ctx.skipCharacters, ctx.imageModel).canContinue) return null;
      return move('duration', {
        save: { concept: ctx.concept, medium: ctx.medium, skip_characters: ctx.skipCharacters, stage: 'duration' },
      });
    case 'continueToCharacters':
      return stage === 'duration' && ctx.durationSeconds != null && !ctx.skipCharacters ? move('characters') : null;
    case 'generateSynopses': {
      const from = (stage === 'duration' && ctx.skipCharacters) || (stage === 'characters' && mode === 'ai') || stage === 'synopses';
      return from && ctx.durationSeconds != null ? move('synopses', { request: 'synopses', when: 'onAnswer' }) : null;
    }
    case 'generateStyle':
      return stage === 'synopses' && ctx.hasSynopsis ? move('style', { request: 'style', when: 'onAnswer' }) : null;
    case 'confirmStyle': {
      if (stage !== 'style' || !action.styleKey) return null;
      if (!ctx.skipCharacters) {
        return move('characters', { save: { selected_style: action.styleKey, stage: 'characters' }, then: 'pickCharacters' });
      }
      const to = afterCharacters(mode);
      return move(to, {
        save: { selected_style: action.styleKey, skip_characters: true, stage: to },
        ...(mode === 'ai' ? { then: 'breakdown' as const } : {}),
      });
    }
    case 'confirmCharacters': {
      if (stage !== 'characters' || !offersCharacterFooter(mode, ctx.hasSynopsis)) return null;
      const to = afterCharacters(mode);
      return move(to, { save: { stage: to }, ...(mode === 'ai' ? { then: 'breakdown' as const } : {}) });
    }
    case 'generateBreakdown':
      if (stage !== 'breakdown' || !ctx.hasSynopsis || !ctx.selectedStyle || ctx.durationSeconds == null) return null;
      return move('storyboard', { request: 'breakdown', when: 'onAnswer' });
    case 'confirmVideoConfig':
      if (stage !== 'storyboard' || !ctx.shots.length || !ctx.shots.every((s) => !!s.image_url) || ctx.loading) return null;
      return move('motion-prompts', { save: { stage: 'motion-prompts' }, request: 'motion-prompts', when: 'onAnswer' });
    case 'reviewFinalCut':
      return stage === 'video-generation' && !ctx.videoGenerating && ctx.shots.some((s) => !!s.video_url) ? move('final-review') : null;
    case 'dot': {
      if (!showsStageDots(stage)) return null;
      const dot = stageDots({ stage, mode, skipCharacters: ctx.skipCharacters, hasStyle: !!ctx.selectedStyle }).find(
        (d) => d.stage === action.stage,
      );
      return dot?.state === 'completed' ? move(action.stage) : null;
    }
    case 'changeStyle':
      return mode === 'manual' && SHOT_STAGES.has(stage) ? move('style') : null;
  }
}

/**
 * The characters stage offers its footer only where confirming it leads somewhere: before a
 * synopsis exists an AI project has nothing to break down.
 */
export const offersCharacterFooter = (mode: ProjectMode | null, hasSynopsis: boolean) => mode === 'manual' || hasSynopsis;
