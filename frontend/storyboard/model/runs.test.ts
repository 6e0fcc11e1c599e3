import { describe, expect, it } from 'vitest';
import type { StoryboardShot } from './records';
import { imageRun, shotVideoRun, videoRun } from './runs';

const shot = (n: number, fields: Partial<StoryboardShot> = {}): StoryboardShot => ({
  shot_number: n,
  image_prompt: '',
  recommended_duration: 3,
  ...fields,
});

describe('runs', () => {
  it('a video run takes the shots with pictures and names exactly them', () => {
    expect(videoRun([shot(1, { image_url: '/a.png', video_mode: 'best' }), shot(2), shot(3, { image_url: '/c.png' })])).toEqual({
      shotNumbers: [1, 3],
      shotVideoModes: { 1: 'best', 3: 'fast' },
    });
  });

  it.each([
    ['no picture', [shot(1), shot(2)]],
    ['no shot', []],
  ])('a video run with %s starts nothing', (_name, shots) => {
    expect(videoRun(shots)).toBeNull();
  });

  it('one shot video carries its own quality', () => {
    expect(shotVideoRun(shot(4, { video_mode: 'quality' }))).toEqual({ shotNumbers: [4], shotVideoModes: { 4: 'quality' } });
    expect(JSON.stringify(shotVideoRun(shot(2)).shotVideoModes)).toBe('{"2":"fast"}');
  });

  it('an image run takes every shot, and none without shots', () => {
    expect(imageRun([shot(1), shot(2)])).toEqual([1, 2]);
    expect(imageRun([])).toBeNull();
  });
});
