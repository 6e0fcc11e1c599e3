import { describe, expect, it } from 'vitest';
import type { CharacterWizardState } from '../records';
import { entryCharacter, isLastEntry, reviewActions, wizardAfter, wizardEntry, type WizardEvent } from './wizard';

const queue = [
  { name: 'Mayor', visual_description: 'tall' },
  { name: 'Ghost', visual_description: '' },
];

const play = (events: WizardEvent[], start: CharacterWizardState | null = null) =>
  events.reduce<CharacterWizardState | null>(wizardAfter, start);

const phaseOf = (events: WizardEvent[]) => {
  const w = play(events);
  return w && { phase: w.phase, index: w.currentIndex, id: w.currentCharId, failed: w.failed ?? null };
};

const created = (id: string): WizardEvent => ({ type: 'created', characterId: id });
const gen = (step: 'front' | 'angles'): WizardEvent => ({ type: 'generate', step });
const done = (step: 'front' | 'angles'): WizardEvent => ({ type: 'generated', step });
const fail = (step: 'front' | 'angles'): WizardEvent => ({ type: 'generateFailed', step });
const begin: WizardEvent[] = [{ type: 'start', queue }, created('c1'), gen('front')];

describe('synopsis wizard', () => {
  it.each<[string, WizardEvent[], ReturnType<typeof phaseOf>]>([
    ['starts on the first entry', [{ type: 'start', queue }], { phase: 'generating-front', index: 0, id: null, failed: null }],
    ['an empty queue starts nothing', [{ type: 'start', queue: [] }], null],
    ['the front arrives for review', [...begin, done('front')], { phase: 'review-front', index: 0, id: 'c1', failed: null }],
    [
      'approving the front makes the angles',
      [...begin, done('front'), gen('angles'), done('angles')],
      { phase: 'review-full', index: 0, id: 'c1', failed: null },
    ],
    [
      'approving the character moves to the next entry',
      [...begin, done('front'), gen('angles'), done('angles'), { type: 'next' }],
      { phase: 'generating-front', index: 1, id: null, failed: null },
    ],
    [
      'the last entry finishes the wizard',
      [...begin, { type: 'next' }, created('c2'), gen('front'), done('front'), { type: 'next' }],
      { phase: 'done', index: 2, id: null, failed: null },
    ],
    [
      'a failed creation skips to the next entry',
      [{ type: 'start', queue }, { type: 'next' }],
      { phase: 'generating-front', index: 1, id: null, failed: null },
    ],

    [
      'a failed first front returns to its review with Retry',
      [...begin, fail('front')],
      { phase: 'review-front', index: 0, id: 'c1', failed: 'front' },
    ],
    [
      'Retry of the front clears the failure',
      [...begin, fail('front'), gen('front')],
      { phase: 'generating-front', index: 0, id: 'c1', failed: null },
    ],
    [
      'failed angles after the front go back to the front review',
      [...begin, done('front'), gen('angles'), fail('angles')],
      { phase: 'review-front', index: 0, id: 'c1', failed: 'angles' },
    ],
    [
      'failed regenerated angles go back to the full review',
      [...begin, done('front'), gen('angles'), done('angles'), gen('angles'), fail('angles')],
      { phase: 'review-full', index: 0, id: 'c1', failed: 'angles' },
    ],
    [
      'Retry then success clears the failure',
      [...begin, fail('front'), gen('front'), done('front')],
      { phase: 'review-front', index: 0, id: 'c1', failed: null },
    ],

    [
      'no generation before the character exists',
      [{ type: 'start', queue }, gen('front')],
      { phase: 'generating-front', index: 0, id: null, failed: null },
    ],
    ['no angles before the front review', [...begin, gen('angles')], { phase: 'generating-front', index: 0, id: 'c1', failed: null }],
    [
      'a late answer of another step changes nothing',
      [...begin, done('angles')],
      { phase: 'generating-front', index: 0, id: 'c1', failed: null },
    ],
    [
      'a done wizard stays done',
      [...begin, { type: 'next' }, { type: 'next' }, { type: 'next' }, created('x')],
      { phase: 'done', index: 2, id: null, failed: null },
    ],
  ])('%s', (_name, events, expected) => {
    expect(phaseOf(events)).toEqual(expected);
  });

  it('creates each entry from its description, or from its name without one', () => {
    expect(queue.map(entryCharacter)).toEqual([
      { name: 'Mayor', description: 'tall', tags: [] },
      { name: 'Ghost', description: 'Ghost', tags: [] },
    ]);
  });

  it('names the entry in hand and the last one', () => {
    const first = play([{ type: 'start', queue }]);
    expect(wizardEntry(first)).toEqual(queue[0]);
    expect(isLastEntry(first)).toBe(false);
    expect(isLastEntry(play([{ type: 'next' }], first))).toBe(true);
    expect(wizardEntry(play([{ type: 'next' }, { type: 'next' }], first))).toBeNull();
  });

  it.each<[string, WizardEvent[], boolean, string[]]>([
    ['front review with its picture', [...begin, done('front')], true, ['regenerate', 'approve', 'skip']],
    ['front review whose picture has not come', [...begin, done('front')], false, ['skip']],
    ['after a failure', [...begin, fail('front')], false, ['retry', 'skip']],
    ['full review', [...begin, done('front'), gen('angles'), done('angles')], true, ['regenerate', 'approve', 'skip']],
    ['while generating', begin, true, []],
  ])('review buttons: %s', (_name, events, hasFront, actions) => {
    expect(reviewActions(play(events), hasFront)).toEqual(actions);
  });
});

describe('photo upload review', () => {
  const upload: WizardEvent = { type: 'uploadStarted', angle: 'back' };
  const uploaded: WizardEvent = { type: 'uploaded', characterId: 'c9', description: 'grey coat' };
  const review = (events: WizardEvent[]) => {
    const w = play(events);
    return w && { phase: w.phase, id: w.currentCharId, text: w.vlmDescription, angle: w.uploadAngleType };
  };

  it.each<[string, WizardEvent[], ReturnType<typeof review>]>([
    ['captioning while the photo is read', [upload], { phase: 'upload-captioning', id: null, text: '', angle: 'back' }],
    [
      'the description comes back for review',
      [upload, uploaded],
      { phase: 'upload-review-description', id: 'c9', text: 'grey coat', angle: 'back' },
    ],
    ['a failed upload closes the review', [upload, { type: 'uploadFailed' }], null],
    [
      're-analyze brings a new text',
      [upload, uploaded, { type: 'reanalyze' }, { type: 'described', description: 'blue coat' }],
      { phase: 'upload-review-description', id: 'c9', text: 'blue coat', angle: 'back' },
    ],
    [
      'a failed re-analysis keeps the last text',
      [upload, uploaded, { type: 'reanalyze' }, { type: 'describeFailed' }],
      { phase: 'upload-review-description', id: 'c9', text: 'grey coat', angle: 'back' },
    ],
    ['approve or cancel closes it', [upload, uploaded, { type: 'close' }], null],
    [
      'synopsis wizard events do nothing here',
      [upload, uploaded, gen('angles'), { type: 'next' }],
      { phase: 'upload-review-description', id: 'c9', text: 'grey coat', angle: 'back' },
    ],
  ])('%s', (_name, events, expected) => {
    expect(review(events)).toEqual(expected);
  });

  it('offers no synopsis-wizard buttons', () => {
    expect(reviewActions(play([upload, uploaded]), true)).toEqual([]);
    expect(wizardEntry(play([upload, uploaded]))).toBeNull();
  });
});
