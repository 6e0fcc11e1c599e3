import { describe, expect, it } from 'vitest';
import type { StoryboardProject, StoryboardShot } from './records';
import {
  loadingKey,
  nextStage,
  offersCharacterFooter,
  resumeStage,
  stageDots,
  stageOrder,
  type StageAction,
  type StageContext,
  type StageStep,
} from './stages';

const shot = (n: number, fields: Partial<StoryboardShot> = {}): StoryboardShot => ({
  shot_number: n,
  image_prompt: '',
  recommended_duration: 3,
  ...fields,
});
const both = { image_url: '/s.png', video_url: '/s.mp4' };

const ctx = (over: Partial<StageContext>): StageContext => ({
  stage: 'project-list',
  mode: 'ai',
  concept: 'A fox learns to fly',
  medium: 'short_film',
  imageModel: 'klein-9b',
  skipCharacters: false,
  durationSeconds: 30,
  hasSynopsis: true,
  selectedStyle: 'noir',
  shots: [shot(1, both), shot(2, both)],
  loading: false,
  videoGenerating: false,
  ...over,
});

const project = (over: Partial<StoryboardProject>): StoryboardProject => ({
  id: 'p1',
  name: '',
  concept: 'c',
  mode: 'ai',
  ...over,
});

type Row = [string, Partial<StageContext>, StageAction, Partial<StageStep> | null];

describe('stage machine', () => {
  it.each<Row>([
    [
      'concept saves its fields and the stage',
      { stage: 'concept', skipCharacters: true },
      { type: 'submitConcept' },
      { to: 'duration', save: { concept: 'A fox learns to fly', medium: 'short_film', skip_characters: true, stage: 'duration' } },
    ],
    ['blank concept', { stage: 'concept', concept: '  \n' }, { type: 'submitConcept' }, null],
    ['characters on the fast model', { stage: 'concept', imageModel: 'z-image' }, { type: 'submitConcept' }, null],
    [
      'no characters on the fast model',
      { stage: 'concept', imageModel: 'z-image', skipCharacters: true },
      { type: 'submitConcept' },
      { to: 'duration' },
    ],
    ['concept with no project open', { stage: 'concept', mode: null }, { type: 'submitConcept' }, null],

    ['duration goes on to the characters', { stage: 'duration' }, { type: 'continueToCharacters' }, { to: 'characters', save: null }],
    ['duration without a choice', { stage: 'duration', durationSeconds: null }, { type: 'continueToCharacters' }, null],
    ['duration skips characters: no characters stage', { stage: 'duration', skipCharacters: true }, { type: 'continueToCharacters' }, null],
    [
      'synopses straight from the duration when skipped',
      { stage: 'duration', skipCharacters: true },
      { type: 'generateSynopses' },
      { to: 'synopses', save: null, request: 'synopses', when: 'onAnswer' },
    ],
    ['synopses from the duration with characters on', { stage: 'duration' }, { type: 'generateSynopses' }, null],
    ['synopses from the characters stage', { stage: 'characters' }, { type: 'generateSynopses' }, { to: 'synopses' }],
    ['a manual project has no synopses', { stage: 'characters', mode: 'manual' }, { type: 'generateSynopses' }, null],
    ['regenerate all', { stage: 'synopses' }, { type: 'generateSynopses' }, { to: 'synopses', request: 'synopses' }],
    ['synopses need a duration', { stage: 'synopses', durationSeconds: null }, { type: 'generateSynopses' }, null],

    [
      'style from the chosen synopsis',
      { stage: 'synopses' },
      { type: 'generateStyle' },
      { to: 'style', save: null, request: 'style', when: 'onAnswer' },
    ],
    ['style without a chosen synopsis', { stage: 'synopses', hasSynopsis: false }, { type: 'generateStyle' }, null],

    [
      'confirm style, characters on',
      { stage: 'style' },
      { type: 'confirmStyle', styleKey: 'noir' },
      { to: 'characters', save: { selected_style: 'noir', stage: 'characters' }, when: 'now', then: 'pickCharacters' },
    ],
    [
      'confirm style, AI, characters skipped',
      { stage: 'style', skipCharacters: true },
      { type: 'confirmStyle', styleKey: 'noir' },
      { to: 'breakdown', save: { selected_style: 'noir', skip_characters: true, stage: 'breakdown' }, then: 'breakdown' },
    ],
    [
      'confirm style, manual, characters skipped',
      { stage: 'style', mode: 'manual', skipCharacters: true },
      { type: 'confirmStyle', styleKey: 'noir' },
      { to: 'storyboard', save: { selected_style: 'noir', skip_characters: true, stage: 'storyboard' }, then: undefined },
    ],
    ['confirm style without a key', { stage: 'style' }, { type: 'confirmStyle', styleKey: '' }, null],

    [
      'characters confirmed, AI',
      { stage: 'characters' },
      { type: 'confirmCharacters' },
      { to: 'breakdown', save: { stage: 'breakdown' }, then: 'breakdown' },
    ],
    [
      'characters confirmed, manual',
      { stage: 'characters', mode: 'manual', hasSynopsis: false },
      { type: 'confirmCharacters' },
      { to: 'storyboard', save: { stage: 'storyboard' }, then: undefined },
    ],
    ['first characters visit stores no empty breakdown', { stage: 'characters', hasSynopsis: false }, { type: 'confirmCharacters' }, null],

    [
      'breakdown answer',
      { stage: 'breakdown' },
      { type: 'generateBreakdown' },
      { to: 'storyboard', save: null, request: 'breakdown', when: 'onAnswer' },
    ],
    ['breakdown without a style', { stage: 'breakdown', selectedStyle: null }, { type: 'generateBreakdown' }, null],
    ['breakdown without a duration', { stage: 'breakdown', durationSeconds: null }, { type: 'generateBreakdown' }, null],

    [
      'motion prompts save their stage first',
      { stage: 'storyboard' },
      { type: 'confirmVideoConfig' },
      { to: 'motion-prompts', save: { stage: 'motion-prompts' }, request: 'motion-prompts', when: 'onAnswer' },
    ],
    ['motion prompts before every image', { stage: 'storyboard', shots: [shot(1, both), shot(2)] }, { type: 'confirmVideoConfig' }, null],
    ['motion prompts without shots', { stage: 'storyboard', shots: [] }, { type: 'confirmVideoConfig' }, null],

    ['final review', { stage: 'video-generation' }, { type: 'reviewFinalCut' }, { to: 'final-review', save: null }],
    ['final review while a video runs', { stage: 'video-generation', videoGenerating: true }, { type: 'reviewFinalCut' }, null],
    [
      'final review without a video',
      { stage: 'video-generation', shots: [shot(1, { image_url: '/a.png' })] },
      { type: 'reviewFinalCut' },
      null,
    ],

    ['completed dot', { stage: 'synopses' }, { type: 'dot', stage: 'duration' }, { to: 'duration', save: null }],
    ['dot ahead', { stage: 'synopses' }, { type: 'dot', stage: 'style' }, null],
    ['no dots in the shot stages', { stage: 'storyboard' }, { type: 'dot', stage: 'concept' }, null],
    ['second characters visit reaches back to the style', { stage: 'characters' }, { type: 'dot', stage: 'style' }, { to: 'style' }],
    ['manual style badge', { stage: 'video-generation', mode: 'manual' }, { type: 'changeStyle' }, { to: 'style' }],
    ['AI projects have no style badge', { stage: 'storyboard' }, { type: 'changeStyle' }, null],
  ])('%s', (_name, over, action, expected) => {
    const step = nextStage(ctx(over), action);
    if (expected === null) expect(step).toBeNull();
    else {
      const { then, ...rest } = expected;
      expect(step).toMatchObject(rest);
      if ('then' in expected) expect(step?.then).toBe(then);
    }
  });
});

describe('stage a reopened project lands on', () => {
  const synopsis = { id: 1, summary: 's' };
  const recommendation = { recommended_lora: 'noir', recommended_name: 'Noir', reasoning: '', confidence: 0.8 };
  it.each<[string, Partial<StoryboardProject>, string]>([
    ['its stored stage', { stage: 'motion-prompts', shots: [] }, 'motion-prompts'],
    ['characters, stored by the page', { stage: 'characters' }, 'characters'],
    ['no stage: the first of its order', { stage: undefined }, 'concept'],
    ['a manual project without stage', { mode: 'manual', stage: null }, 'style'],
    ['the project list is never a resting place', { stage: 'project-list' }, 'concept'],
    ['an unknown stage', { stage: 'editing' }, 'concept'],
    ['synopses that are gone', { stage: 'synopses', synopses: [] }, 'characters'],
    ['synopses that are gone, characters skipped', { stage: 'synopses', skip_characters: true }, 'duration'],
    ['AI style without its recommendation', { stage: 'style', synopses: [synopsis] }, 'synopses'],
    ['manual style needs no recommendation', { mode: 'manual', stage: 'style' }, 'style'],
    [
      'an interrupted breakdown goes back to the style',
      { stage: 'breakdown', synopses: [synopsis], style_recommendation: recommendation },
      'style',
    ],
    ['an interrupted breakdown with nothing before it', { stage: 'breakdown', skip_characters: true }, 'duration'],
  ])('%s', (_name, over, stage) => {
    expect(resumeStage(project(over))).toBe(stage);
  });
});

describe('stage dots', () => {
  const states = (over: Parameters<typeof stageDots>[0]) => Object.fromEntries(stageDots(over).map((d) => [d.stage, d.state]));

  it.each([
    [
      'AI, characters on, at synopses',
      { stage: 'synopses', mode: 'ai', skipCharacters: false, hasStyle: false },
      { concept: 'completed', duration: 'completed', characters: 'completed', synopses: 'active', style: 'ahead' },
    ],
    [
      'AI, first characters visit',
      { stage: 'characters', mode: 'ai', skipCharacters: false, hasStyle: false },
      { duration: 'completed', characters: 'active', synopses: 'ahead', style: 'ahead' },
    ],
    [
      'AI, second characters visit',
      { stage: 'characters', mode: 'ai', skipCharacters: false, hasStyle: true },
      { duration: 'completed', characters: 'active', synopses: 'completed', style: 'completed', breakdown: 'ahead' },
    ],
    [
      'AI, skipped: no characters dot',
      { stage: 'style', mode: 'ai', skipCharacters: true, hasStyle: false },
      { concept: 'completed', duration: 'completed', synopses: 'completed', style: 'active', breakdown: 'ahead' },
    ],
    [
      'manual at characters',
      { stage: 'characters', mode: 'manual', skipCharacters: false, hasStyle: true },
      { style: 'completed', characters: 'active', storyboard: 'ahead' },
    ],
    [
      'characters shown while skipped is outside the order',
      { stage: 'characters', mode: 'ai', skipCharacters: true, hasStyle: true },
      { concept: 'ahead', style: 'ahead' },
    ],
    [
      'a stage outside the order completes nothing',
      { stage: 'concept', mode: 'manual', skipCharacters: false, hasStyle: false },
      { style: 'ahead', characters: 'ahead' },
    ],
  ] as const)('%s', (_name, over, expected) => {
    expect(states(over)).toMatchObject(expected);
  });

  it('leaves the project list out and follows the order', () => {
    expect(stageDots({ stage: 'concept', mode: 'manual', skipCharacters: true, hasStyle: false }).map((d) => d.stage)).toEqual(
      stageOrder('manual', true).slice(1),
    );
    expect(stageOrder('manual', true)).not.toContain('characters');
  });
});

describe('around the stages', () => {
  it.each([
    ['duration', 'synopses'],
    ['characters', 'synopses'],
    ['synopses', 'style'],
    ['breakdown', 'breakdown'],
    ['storyboard', 'breakdown'],
    ['motion-prompts', 'motion'],
    ['final-review', 'synopses'],
    ['project-list', 'project'],
  ] as const)('loading in %s reads %s', (stage, key) => {
    expect(loadingKey(stage)).toBe(key);
  });

  it.each([
    ['ai', false, false],
    ['ai', true, true],
    ['manual', false, true],
    [null, true, true],
  ] as const)('characters footer for %s with a synopsis %s: %s', (mode, hasSynopsis, shown) => {
    expect(offersCharacterFooter(mode, hasSynopsis)).toBe(shown);
  });
});
