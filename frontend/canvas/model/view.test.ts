import { describe, expect, it } from 'vitest';
import type { QueueItem } from '../../shell/api/types';
import { chooseCanvasView, itemPromptText, type CanvasViewInputs } from './view';
import { isVideoPair, lastSegment, mediaKindOfName } from './media';

const running: QueueItem = { id: 'job-1', mode: 'image', status: 'image_generating' };
const pair = { sourceUrl: '/api/outputs/a.png', resultUrl: '/api/outputs/b.png' };
const base: CanvasViewInputs = { mode: 'image', quimbelCompare: null, selectedOutputFilename: null, canvasItemId: null, items: [running] };

describe('what the canvas shows', () => {
  it.each<[string, Partial<CanvasViewInputs>, string]>([
    ['nothing followed or selected', {}, 'empty'],
    ['the followed item', { canvasItemId: 'job-1' }, 'item'],
    ['a followed id no longer listed', { canvasItemId: 'gone' }, 'empty'],
    ['a selected output', { selectedOutputFilename: 'x.png' }, 'selected'],
    ['a selection wins over a followed item', { selectedOutputFilename: 'x.png', canvasItemId: 'job-1' }, 'selected'],
    ['the comparison in Enhance', { mode: 'quimbel', quimbelCompare: pair, selectedOutputFilename: 'x.png' }, 'compare'],
    ['no comparison outside Enhance', { mode: 'image', quimbelCompare: pair, canvasItemId: 'job-1' }, 'item'],
  ])('%s', (_name, patch, kind) => {
    expect(chooseCanvasView({ ...base, ...patch }).kind).toBe(kind);
  });

  it('hands the item view the current record of the followed item', () => {
    const newer = { ...running, status: 'complete' as const };
    const view = chooseCanvasView({ ...base, items: [newer], canvasItemId: 'job-1' });
    expect(view).toEqual({ kind: 'item', item: newer });
  });
});

describe('media by file name', () => {
  it.each([
    ['song.flac', 'audio'],
    ['voice.wav', 'audio'],
    ['a.mp3', 'audio'],
    ['clip.mp4', 'video'],
    ['shot.png', 'picture'],
    ['shot.jpg', 'picture'],
    ['notes.mp4.png', 'picture'],
    ['CLIP.MP4', 'video'],
    ['Take.FLAC', 'audio'],
  ])('%s is %s', (name, kind) => {
    expect(mediaKindOfName(name)).toBe(kind);
  });

  it.each([
    ['/api/outputs/clip_01.mp4', 'clip_01.mp4'],
    ['/api/outputs/a.png?v=2', 'a.png'],
    ['/api/outputs/', ''],
    [null, ''],
  ])('last segment of %s is %j', (url, seg) => {
    expect(lastSegment(url)).toBe(seg);
  });
});

describe('prompt under the item', () => {
  it.each([
    [{ mode: 'video', prompt: 'p', video_prompt: 'vp' }, 'vp'],
    [{ mode: 'video', prompt: 'p', video_prompt: '' }, 'p'],
    [{ mode: 'image', prompt: 'p', video_prompt: 'vp' }, 'p'],
    [{ mode: 'velunt', prompt: 'p' }, null],
  ])('%j shows %j', (item, text) => {
    expect(itemPromptText(item)).toBe(text);
  });
});

describe('comparison media', () => {
  it.each([
    ['/api/outputs/a.png', '/api/outputs/b.png', false],
    ['/api/outputs/a.png', '/api/outputs/b.mp4', true],
    ['/api/outputs/A.MP4', '/api/outputs/B.MP4', true],
  ])('%s with %s compares videos: %s', (a, b, videos) => {
    expect(isVideoPair(a, b)).toBe(videos);
  });
});
