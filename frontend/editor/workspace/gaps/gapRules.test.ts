import { describe, expect, it } from 'vitest';
import { copyDefaultTracks, type EditorAsset } from '../../model';
import { V1, clip } from '../../model/testing/fixtures';
import { formatGapTime, gapPlacement, generateBody, suggestBody, type GapMode } from './gapRules';

const tracks = copyDefaultTracks();
const gap = { trackId: 'V1', start: 4, end: 6.5, beforeClipId: 'b', afterClipId: 'missing' };
const asset = (id: string, path: string): EditorAsset => ({
  id,
  createdAt: 0,
  type: 'video',
  path,
  url: '',
  name: id,
  duration: 4,
  width: 0,
  height: 0,
  source_component: '',
});

describe('gap modal requests', () => {
  it('names the neighbours only by the paths it has, and sends the trimmed prompt and the gap length', () => {
    const clips = [clip('b', V1, 0, 4, { assetId: 'x' })];
    expect(suggestBody(gap, 'sea', clips, [asset('x', '/media/x.mp4')])).toEqual({ context: 'sea', before_clip_path: '/media/x.mp4' });
    expect(suggestBody({ trackId: 'V1', start: 0, end: 1 }, '', [], [])).toEqual({ context: '' });
    expect(generateBody(gap, '  a storm \n', 'text-to-image', null)).toEqual({
      prompt: 'a storm',
      mode: 'text-to-image',
      duration: 2.5,
      project_id: '',
    });
  });

  it.each([
    [65.25, '1:05.3'],
    [5.96, '0:06.0'],
    [0, '0:00.0'],
    [59.96, '1:00.0'],
  ])('gap time %f reads %s', (t, text) => {
    expect(formatGapTime(t)).toBe(text);
  });
});

describe('gap modal placement', () => {
  const full = { path: '/srv/gen_1.mp4', name: 'gen', duration: 5, width: 640, height: 360 };
  it.each([
    [
      'a video on the gap track, as long as the answer says',
      full,
      'V1',
      'text-to-video',
      { trackId: 'V1', start: 4, type: 'video', name: 'gen', duration: 5, width: 640 },
    ],
    [
      'a picture, with the defaults for what the answer leaves out',
      { path: 'C:\\out\\still.png' },
      'V1',
      'text-to-image',
      { trackId: 'V1', start: 4, type: 'image', name: 'still.png', duration: 2.5, width: 1920 },
    ],
    [
      'from a sound track onto the first video track',
      full,
      'A1',
      'text-to-video',
      { trackId: 'V2', start: 4, type: 'video', name: 'gen', duration: 5, width: 640 },
    ],
  ] as const)('places %s', (_name, answer, trackId, mode, expected) => {
    const placed = gapPlacement(answer, { ...gap, trackId }, mode as GapMode, tracks);
    expect(placed && 'item' in placed).toBe(true);
    if (!placed || !('item' in placed)) return;
    expect({
      trackId: placed.trackId,
      start: placed.start,
      type: placed.item.type,
      name: placed.item.name,
      duration: placed.item.duration,
      width: placed.item.width,
    }).toEqual(expected);
    expect(placed.item.source_component).toBe('fiskarel-gap-gen');
  });

  it('an answer without a file places nothing; without any video track it says it cannot', () => {
    expect(gapPlacement({}, gap, 'text-to-video', tracks)).toBeNull();
    expect(
      gapPlacement(
        full,
        { ...gap, trackId: 'A1' },
        'text-to-video',
        tracks.filter((t) => t.kind === 'audio'),
      ),
    ).toEqual({
      error: 'No video track to place the generated clip on',
    });
  });
});
