import { describe, expect, it } from 'vitest';
import type { StoryboardShot } from './records';
import { carousel, CURRENT, shotPicture, takesTooltip, videoButton, type ShotCardMode } from './shotCard';

const shot = (fields: Partial<StoryboardShot> = {}): StoryboardShot => ({
  shot_number: 2,
  image_prompt: '',
  recommended_duration: 3,
  ...fields,
});
const both = { image_url: '/s.png', video_url: '/s.mp4' };
const take = { take_id: 't1', image_url: '/old.png' };

describe('shot picture', () => {
  it.each<[string, Partial<StoryboardShot>, ShotCardMode, boolean, boolean, ReturnType<typeof shotPicture>]>([
    ['the video in review', both, 'review', false, false, { kind: 'video', url: '/s.mp4', overlay: false }],
    ['the image in the storyboard', both, 'storyboard', false, false, { kind: 'image', url: '/s.png', overlay: false }],
    ['a take being looked at', both, 'storyboard', false, true, { kind: 'image', url: '/old.png', overlay: false }],
    ['a video being made again carries progress', both, 'video', true, false, { kind: 'video', url: '/s.mp4', overlay: true }],
    ['an image waiting for its video', { image_url: '/s.png' }, 'video', true, false, { kind: 'image', url: '/s.png', overlay: true }],
    ['no overlay in the storyboard', { image_url: '/s.png' }, 'storyboard', true, false, { kind: 'image', url: '/s.png', overlay: false }],
    ['progress without a picture', {}, 'storyboard', true, false, { kind: 'progress' }],
    ['nothing yet', {}, 'motion', false, false, { kind: 'empty' }],
  ])('%s', (_name, fields, mode, generating, withTake, picture) => {
    expect(shotPicture(shot(fields), mode, generating, withTake ? take : null)).toEqual(picture);
  });
});

describe('image-take carousel', () => {
  const takes = ['a', 'b', 'c'].map((id) => ({ take_id: id, image_url: `/${id}.png` }));

  it('steps back through the takes to the oldest and forward to the current image', () => {
    const seen: string[] = [];
    let at: number | null = CURRENT;
    while (at !== null) {
      const c = carousel(takes, at);
      seen.push(c.label);
      at = c.older;
    }
    expect(seen).toEqual(['Current', 'Take 1 / 3', 'Take 2 / 3', 'Take 3 / 3']);
    expect(carousel(takes, 2).newer).toBe(1);
    expect(carousel(takes, 0).newer).toBe(CURRENT);
    expect(carousel(takes, CURRENT).newer).toBeNull();
  });

  it('falls back to the current image when the list shrank under it', () => {
    expect(carousel(takes.slice(0, 1), 2)).toEqual({ index: CURRENT, label: 'Current', older: 0, newer: null });
    expect(carousel([], CURRENT).older).toBeNull();
  });

  it.each([
    [1, '1 previous take'],
    [3, '3 previous takes'],
  ])('%s takes read %j', (n, text) => {
    expect(takesTooltip(n)).toBe(text);
  });

  it.each([
    [both, false, 'Regenerate'],
    [{ image_url: '/s.png' }, true, 'Generating...'],
    [{ image_url: '/s.png' }, false, 'Generate'],
  ])('video button for %j generating %s', (fields, generating, label) => {
    expect(videoButton(shot(fields), generating)).toBe(label);
  });
});
