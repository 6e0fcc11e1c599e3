import { describe, expect, it } from 'vitest';
import { receivers, type ReceiverStores } from './receivers';

/** Records every store call in order, so the order of the steps is checked too. */
function recordingStores() {
  const calls: [string, ...unknown[]][] = [];
  const rec =
    (name: string) =>
    (...args: unknown[]) =>
      void calls.push([name, ...args]);
  const stores: ReceiverStores = {
    ui: {
      setMode: rec('setMode'),
      setReusePayload: rec('setReusePayload'),
      selectOutput: rec('selectOutput'),
      setQuimbelSubMode: rec('setQuimbelSubMode'),
      setQuimbelSourceFilename: rec('setQuimbelSourceFilename'),
    },
    loadRetouchImage: rec('loadFromFilename'),
    sound: { setFoleyVideo: rec('setFoleyVideo'), setSubMode: rec('setSubMode') },
  };
  return { calls, stores };
}

describe('send-to receivers', () => {
  it.each([
    [
      'animate',
      'shot.png',
      'picture',
      [
        ['setReusePayload', { prompt: '', mode: 'video', source_filename: 'shot.png' }],
        ['setMode', 'video'],
      ],
    ],
    [
      'retouch',
      'shot.png',
      'picture',
      [
        ['loadFromFilename', 'shot.png'],
        ['setMode', 'brisquel'],
      ],
    ],
    [
      'enhance',
      'shot.png',
      'picture',
      [
        ['setQuimbelSubMode', 'image'],
        ['setQuimbelSourceFilename', 'shot.png'],
        ['setMode', 'quimbel'],
      ],
    ],
    [
      'enhance',
      'clip_01.mp4',
      'video',
      [
        ['setQuimbelSubMode', 'video'],
        ['setQuimbelSourceFilename', 'clip_01.mp4'],
        ['setMode', 'quimbel'],
      ],
    ],
    // The selection comes after the switch, because switching clears it.
    [
      'retexture',
      'clip_01.mp4',
      'video',
      [
        ['setMode', 'velunt'],
        ['selectOutput', 'clip_01.mp4'],
      ],
    ],
    [
      'videoToAudio',
      'clip_01.mp4',
      'video',
      [
        ['setFoleyVideo', 'generations/clip_01.mp4', 'clip_01.mp4'],
        ['setSubMode', 'foley'],
        ['setMode', 'harnoval'],
      ],
    ],
  ] as const)('%s of %s', (route, name, kind, expected) => {
    const { calls, stores } = recordingStores();
    receivers(stores)[route](name, kind);
    expect(calls).toEqual(expected);
  });
});
