import { describe, expect, it } from 'vitest';
import { reuseAll, reusePrompt, sendTo, type RouteStores } from './sendTo';
import { offeredRowActions } from './targets';

/** Records every store call in order, so the order of the steps is checked too. */
function recordingStores() {
  const calls: [string, ...unknown[]][] = [];
  const rec = (name: string) => (...args: unknown[]) => void calls.push([name, ...args]);
  const stores: RouteStores = {
    ui: {
      setMode: rec('setMode'),
      setReusePayload: rec('setReusePayload'),
      selectOutput: rec('selectOutput'),
      setQuimbelSubMode: rec('setQuimbelSubMode'),
      setQuimbelSourceFilename: rec('setQuimbelSourceFilename'),
    },
    setEnhancePrompt: rec('setEnhancePrompt'),
    loadRetouchImage: rec('loadFromFilename'),
    sound: { setFoleyVideo: rec('setFoleyVideo'), setSubMode: rec('setSubMode') },
  };
  return { calls, stores };
}

describe('send-to routes', () => {
  it.each([
    ['animate', 'shot.png', 'picture', [
      ['setReusePayload', { prompt: '', mode: 'video', source_filename: 'shot.png' }],
      ['setMode', 'video'],
    ]],
    ['retouch', 'shot.png', 'picture', [['loadFromFilename', 'shot.png'], ['setMode', 'brisquel']]],
    ['enhance', 'shot.png', 'picture', [
      ['setQuimbelSubMode', 'image'], ['setQuimbelSourceFilename', 'shot.png'], ['setMode', 'quimbel'],
    ]],
    ['enhance', 'clip_01.mp4', 'video', [
      ['setQuimbelSubMode', 'video'], ['setQuimbelSourceFilename', 'clip_01.mp4'], ['setMode', 'quimbel'],
    ]],
    // The selection comes after the switch, because switching clears it.
    ['retexture', 'clip_01.mp4', 'video', [['setMode', 'velunt'], ['selectOutput', 'clip_01.mp4']]],
    ['videoToAudio', 'clip_01.mp4', 'video', [
      ['setFoleyVideo', 'generations/clip_01.mp4', 'clip_01.mp4'], ['setSubMode', 'foley'], ['setMode', 'harnoval'],
    ]],
  ] as const)('%s of %s', (route, name, kind, expected) => {
    const { calls, stores } = recordingStores();
    sendTo(route, name, kind, stores);
    expect(calls).toEqual(expected);
  });
});

describe('reuse routes', () => {
  it.each([
    ['an image record without a prompt sends the empty prompt', { mode: 'image' }, [
      ['setReusePayload', { prompt: '', mode: 'image' }], ['setMode', 'image'],
    ]],
    ['a video record goes to Animate', { mode: 'video', prompt: 'waves' }, [
      ['setReusePayload', { prompt: 'waves', mode: 'video' }], ['setMode', 'video'],
    ]],
    ['any other mode goes to Imagine', { mode: 'brisquel', prompt: 'x' }, [
      ['setReusePayload', { prompt: 'x', mode: 'image' }], ['setMode', 'image'],
    ]],
  ])('Reuse Prompt: %s', (_name, record, expected) => {
    const { calls, stores } = recordingStores();
    reusePrompt(record, stores);
    expect(calls).toEqual(expected);
  });

  it.each([
    ['without an enhanced prompt turns enhancement off', undefined, false],
    ['with an empty enhanced prompt turns it off', '', false],
    ['with an enhanced prompt turns it on', 'a richer prompt', true],
  ])('Reuse All %s', (_name, enhanced, on) => {
    const { calls, stores } = recordingStores();
    reuseAll({ mode: 'image', prompt: 'cat', style: 'noir', aspect_ratio: '16:9', enhanced_prompt: enhanced }, stores);
    expect(calls).toEqual([
      ['setEnhancePrompt', on],
      ['setReusePayload', { prompt: 'cat', style: 'noir', aspect_ratio: '16:9', enhance: on, mode: 'image' }],
      ['setMode', 'image'],
    ]);
  });
});

describe('routes to targets that are not built', () => {
  it('are left out of a row; download and info always stay', () => {
    const onlyAnimate = (t: string) => t === 'animate';
    expect(offeredRowActions(['download', 'animate', 'retouch', 'enhance', 'saveCharacter', 'info'], onlyAnimate))
      .toEqual(['download', 'animate', 'info']);
  });
});
