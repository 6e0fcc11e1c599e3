import { describe, expect, it } from 'vitest';
import { registerReceiver, reuseAll, reusePrompt, sendTo, type RouteStores } from './sendTo';
import { isTargetBuilt, offeredRowActions } from './targets';

/** Records every store call in order, so the order of the steps is checked too. */
function recordingStores() {
  const calls: [string, ...unknown[]][] = [];
  const rec =
    (name: string) =>
    (...args: unknown[]) =>
      void calls.push([name, ...args]);
  const stores: RouteStores = {
    ui: { setMode: rec('setMode'), setReusePayload: rec('setReusePayload') },
    setEnhancePrompt: rec('setEnhancePrompt'),
  };
  return { calls, stores };
}

describe('send-to registry', () => {
  it('offers a route once a receiver is registered, and hands the output to it', () => {
    const received: unknown[] = [];
    expect(isTargetBuilt('enhance')).toBe(false);
    expect(() => sendTo('enhance', 'shot.png', 'picture')).toThrow(/enhance/);
    const unregister = registerReceiver('enhance', (name, kind) => received.push([name, kind]));
    expect(isTargetBuilt('enhance')).toBe(true);
    sendTo('enhance', 'clip.mp4', 'video');
    expect(received).toEqual([['clip.mp4', 'video']]);
    unregister();
    expect(isTargetBuilt('enhance')).toBe(false);
  });

  it('keeps reuse and "Save as Character", which need no receiver', () => {
    expect([isTargetBuilt('reuse'), isTargetBuilt('saveCharacter')]).toEqual([true, true]);
  });
});

describe('reuse routes', () => {
  it.each([
    [
      'an image record without a prompt sends the empty prompt',
      { mode: 'image' },
      [
        ['setReusePayload', { prompt: '', mode: 'image' }],
        ['setMode', 'image'],
      ],
    ],
    [
      'a video record goes to Animate',
      { mode: 'video', prompt: 'waves' },
      [
        ['setReusePayload', { prompt: 'waves', mode: 'video' }],
        ['setMode', 'video'],
      ],
    ],
    [
      'any other mode goes to Imagine',
      { mode: 'brisquel', prompt: 'x' },
      [
        ['setReusePayload', { prompt: 'x', mode: 'image' }],
        ['setMode', 'image'],
      ],
    ],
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
    expect(offeredRowActions(['download', 'animate', 'retouch', 'enhance', 'saveCharacter', 'info'], onlyAnimate)).toEqual([
      'download',
      'animate',
      'info',
    ]);
  });
});
