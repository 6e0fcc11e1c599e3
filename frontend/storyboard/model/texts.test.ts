import { describe, expect, it } from 'vitest';
import {
  countOf,
  imageRunLabel,
  keyMomentsFromText,
  projectDate,
  projectStatusLabel,
  projectTitle,
  stepPercent,
  valueToText,
} from './texts';

describe('synopsis fields as text', () => {
  it.each<[string, unknown, string]>([
    ['a string', 'Noir, rainy', 'Noir, rainy'],
    ['null', null, ''],
    ['absent', undefined, ''],
    ['an object', { pace: 'slow', palette_hint: 'warm' }, 'Pace: slow. Palette hint: warm'],
    ['an object with a nested value', { camera: { lens: 35 }, cuts: 4 }, 'Camera: {"lens":35}. Cuts: 4'],
    ['an array of mixed items', ['open', { beat: 'turn' }, 3, null], 'open. Beat: turn. 3. '],
    ['a number', 3, '3'],
    ['a boolean', false, 'false'],
  ])('%s', (_name, value, text) => {
    expect(valueToText(value)).toBe(text);
  });

  it('key moments are the lines that are not blank', () => {
    expect(keyMomentsFromText('arrival\n\n  \r\nthe storm')).toEqual(['arrival', 'the storm']);
    expect(keyMomentsFromText('')).toEqual([]);
  });
});

describe('project cards', () => {
  it.each([
    [{ name: 'Heist', concept: 'x' }, 'Heist'],
    [{ name: '', concept: 'c'.repeat(80) }, `${'c'.repeat(60)}…`],
    [{ name: '', concept: 'a'.repeat(60) }, 'a'.repeat(60)],
    // Cut after the last whole word, without the sentence's own stop before the ellipsis.
    [
      { name: '', concept: 'A lighthouse keeper finds a message in a bottle during a winter storm.' },
      'A lighthouse keeper finds a message in a bottle during a…',
    ],
    [{ name: '', concept: `${'w '.repeat(28)}end. More words follow` }, `${'w '.repeat(28)}end…`],
    [{ name: '', concept: '' }, 'Untitled'],
  ])('title of %j', (p, title) => {
    expect(projectTitle(p)).toBe(title);
  });

  it.each([
    ['2026-03-04T12:00:00', 'Mar 4'],
    ['not a date', ''],
    ['', ''],
    [null, ''],
  ])('date %j reads %j', (text, shown) => {
    expect(projectDate(text, 'en-US')).toBe(shown);
  });

  it.each([
    ['style', 'Style Picked'],
    ['prompts-ready', 'Prompts Ready'],
    ['images-done', 'Images Done'],
    ['rendering_videos', 'Rendering Videos'],
    ['constructor', 'Constructor'],
  ])('status %s reads %s', (status, label) => {
    expect(projectStatusLabel(status)).toBe(label);
  });
});

describe('shot progress', () => {
  it.each([
    [5, 20, 25],
    [1, 3, 33],
    [2, 0, 200],
    [0, 0, 0],
  ])('step %s of %s is %s%%', (step, total, percent) => {
    expect(stepPercent(step, total)).toBe(percent);
  });

  const shots = (images: boolean[]) =>
    images.map((has, i) => ({
      shot_number: i + 1,
      image_prompt: '',
      recommended_duration: 3,
      image_url: has ? `/s${i}.png` : null,
    }));
  it.each<[string, boolean[], boolean, number[], string]>([
    ['a first run with two pictures in', [true, true, false], true, [3], 'Generating 2/3...'],
    ['a run over shots that all had pictures starts from 0', [true, true, true], true, [1, 2, 3], 'Generating 0/3...'],
    ['every shot with a picture', [true, true], false, [], 'Regenerate All Images'],
    ['a shot without one', [true, false], false, [], 'Generate All Images'],
    ['no shots', [], false, [], 'Generate All Images'],
  ])('%s', (_name, images, generating, marked, label) => {
    expect(imageRunLabel(shots(images), generating, new Set(marked))).toBe(label);
  });
});

it.each([
  [0, '0 shots'],
  [1, '1 shot'],
  [2, '2 shots'],
])('%s reads "%s"', (n, text) => expect(countOf(n, 'shot')).toBe(text));
