import { describe, expect, it } from 'vitest';
import type { QueueItem } from '../../shell/api/types';
import { galleryRoutes, itemDownload, itemOutputName, itemRowActions, offersReuse, selectedRowActions } from './routes';

const img = '/api/outputs/shot_01.png';
const vid = '/api/outputs/clip_01.mp4';
const item = (mode: string, status: QueueItem['status'], urls: Partial<QueueItem>): QueueItem => ({ id: 'j1', mode, status, ...urls });

describe('actions under a followed queue item', () => {
  it.each([
    [
      'finished Imagine picture',
      item('image', 'complete', { image_url: img }),
      ['download', 'animate', 'retouch', 'enhance', 'saveCharacter', 'info'],
    ],
    [
      'picture shown as image_done',
      item('image', 'image_done', { image_url: img }),
      ['download', 'animate', 'retouch', 'enhance', 'saveCharacter', 'info'],
    ],
    [
      'finished Retouch picture',
      item('brisquel', 'complete', { image_url: img }),
      ['download', 'animate', 'enhance', 'saveCharacter', 'info'],
    ],
    [
      'finished Enhance picture',
      item('quimbel', 'complete', { image_url: img }),
      ['download', 'animate', 'retouch', 'saveCharacter', 'info'],
    ],
    ['finished Retexture video', item('velunt', 'complete', { video_url: vid }), ['download', 'videoToAudio', 'info']],
    [
      'finished Animate video with its first frame',
      item('video', 'complete', { video_url: vid, image_url: img }),
      ['download', 'enhance', 'retexture', 'videoToAudio', 'info'],
    ],
    ['finished Enhance video', item('quimbel', 'complete', { video_url: vid }), ['download', 'retexture', 'videoToAudio', 'info']],
    ['Animate still generating but with a frame', item('video', 'video_generating', { image_url: img }), ['download', 'info']],
    ['failed item with a picture', item('image', 'failed', { image_url: img }), ['download', 'info']],
    ['sound output', item('harnoval', 'complete', { audio_url: '/api/outputs/song.wav' }), ['download', 'info']],
  ])('%s', (_name, it_, actions) => {
    expect(itemRowActions(it_)).toEqual(actions);
  });
});

describe('actions under a selected output', () => {
  it.each([
    ['a.png', ['download', 'animate', 'retouch', 'enhance', 'saveCharacter']],
    ['a.mp4', ['download', 'enhance', 'retexture', 'videoToAudio']],
    ['a.flac', ['download']],
  ])('%s', (name, actions) => {
    expect(selectedRowActions(name)).toEqual(actions);
  });
});

describe('gallery detail routes', () => {
  it.each([
    ['video', ['retexture', 'videoToAudio', 'enhance']],
    ['image', ['animate', 'retouch', 'enhance']],
    ['audio', []],
  ] as const)('%s record', (type, routes) => {
    expect(galleryRoutes({ type })).toEqual(routes);
  });

  it.each([
    ['image', true],
    ['video', true],
    ['velunt', false],
    ['harnoval', false],
    [undefined, false],
  ])('reuse for mode %s: %s', (mode, offered) => {
    expect(offersReuse({ mode })).toBe(offered);
  });
});

describe('names and downloads', () => {
  it('acts on the video before the picture', () => {
    expect(itemOutputName({ video_url: vid, image_url: img })).toBe('clip_01.mp4');
    expect(itemOutputName({ image_url: img })).toBe('shot_01.png');
    expect(itemOutputName({})).toBe('');
  });

  it.each([
    [
      { id: 'j1', audio_url: '/api/outputs/song.wav', video_url: vid },
      { url: '/api/outputs/song.wav', filename: 'song.wav' },
    ],
    [
      { id: 'j1', video_url: vid, image_url: img },
      { url: vid, filename: 'clip_01.mp4' },
    ],
    [
      { id: 'j1', image_url: img },
      { url: img, filename: 'shot_01.png' },
    ],
    [
      { id: 'j9', image_url: '/api/outputs/' },
      { url: '/api/outputs/', filename: 'j9.png' },
    ],
    [{ id: 'j1' }, null],
  ])('%j downloads as %j', (it_, target) => {
    expect(itemDownload(it_)).toEqual(target);
  });
});
