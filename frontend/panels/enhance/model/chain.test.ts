import { describe, expect, it } from 'vitest';
import { DEFAULT_VIDEO_SETTINGS, planChain, type VideoSettings } from './chain';
import { canRedo, EMPTY_HISTORY, pushResult, redo, shownPair, undo } from './history';
import { readStrength } from './strength';

const plan = (over: Partial<VideoSettings>) => planChain({ ...DEFAULT_VIDEO_SETTINGS, ...over }).map((s) => [s.endpoint, s.body, s.queued]);

describe('chain plan', () => {
  it.each<[string, Partial<VideoSettings>, unknown[]]>([
    ['creative alone: one job', {}, [['/queue/video-enhance', { strength: 5 }, 'Creative upscale queued']]],
    ['creative strong', { creativeStrength: 'strong' }, [['/queue/video-enhance', { strength: 9 }, 'Creative upscale queued']]],
    [
      'fidelity at the original size',
      { mode: 'fidelity' },
      [['/queue/video-upscale', { preset: 'precise', target_height: 0 }, 'Fidelity upscale queued']],
    ],
    [
      'fidelity strong to 2K',
      { mode: 'fidelity', fidelityQuality: 'strong', resolution: '2K' },
      [['/queue/video-upscale', { preset: 'strong', target_height: 1440 }, 'Fidelity upscale queued']],
    ],
    [
      'creative, 4K and 60 FPS: three jobs, the upscale "precise"',
      { resolution: '4K', frameRate: '60' },
      [
        ['/queue/video-enhance', { strength: 5 }, 'Creative upscale queued'],
        ['/queue/video-upscale', { preset: 'precise', target_height: 2160 }, 'Fidelity upscale queued'],
        ['/queue/video-interp', { target_fps: 60 }, 'Interpolation queued (60 fps)'],
      ],
    ],
    [
      'slow motion 4x with 60 FPS sends both and names the slow motion',
      { mode: 'fidelity', slowMotion: '4x', frameRate: '60' },
      [
        ['/queue/video-upscale', { preset: 'precise', target_height: 0 }, 'Fidelity upscale queued'],
        ['/queue/video-interp', { target_fps: 60, slow_motion: 4 }, 'Interpolation queued (4x slow motion)'],
      ],
    ],
    [
      'slow motion alone leaves the frame rate out',
      { slowMotion: '10x' },
      [
        ['/queue/video-enhance', { strength: 5 }, 'Creative upscale queued'],
        ['/queue/video-interp', { slow_motion: 10 }, 'Interpolation queued (10x slow motion)'],
      ],
    ],
  ])('%s', (_name, over, expected) => {
    expect(plan(over)).toEqual(expected);
  });
});

describe('image history', () => {
  const a = { sourceUrl: 's', resultUrl: 'A' };
  const b = { sourceUrl: 's', resultUrl: 'B' };
  const c = { sourceUrl: 's', resultUrl: 'C' };

  it('a new result after an undo drops the records after the current one', () => {
    const h = pushResult(undo(pushResult(pushResult(EMPTY_HISTORY, a), b)), c);
    expect(h).toEqual({ records: [a, c], index: 1 });
    expect(canRedo(h)).toBe(false);
  });

  it('undo at the first record shows none; redo brings it back', () => {
    const none = undo(pushResult(EMPTY_HISTORY, a));
    expect([none.index, shownPair(none)]).toEqual([-1, null]);
    expect(undo(none)).toBe(none);
    expect(shownPair(redo(none))).toBe(a);
  });
});

it.each([
  [null, 7],
  ['3', 3],
  ['0', 0],
  ['10', 10],
  ['11', 7],
  ['-1', 7],
  ['2.5', 7],
  ['strong', 7],
])('stored strength %j reads %i', (stored, value) => expect(readStrength(stored)).toBe(value));
