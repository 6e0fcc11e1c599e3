import { afterEach, describe, expect, it } from 'vitest';
import type { MediaBinItem } from '../../editorRecords';
import { createEditorStore } from '../../store/editorStore';
import { mediaDragPayload } from '../pool/mediaGroups';
import { dropFiles, dropPoolItem } from './drops';

let forget: () => void = () => undefined;
afterEach(() => forget());

function makeStore() {
  const made = createEditorStore();
  forget = made.forget;
  return made.store;
}

const file = (name: string) => new File(['x'], name);
const answered = (name: string, type: MediaBinItem['type'], duration: number): MediaBinItem => ({
  path: `/srv/${name}`,
  name,
  type,
  duration,
  width: 0,
  height: 0,
  has_audio: type !== 'image',
});
const placed = (store: ReturnType<typeof makeStore>, track: string) => {
  const index = store.getState().tracks.findIndex((t) => t.id === track);
  return store
    .getState()
    .clips.filter((c) => c.trackIndex === index)
    .map((c) => [c.sourcePath, c.startTime, c.duration]);
};

describe('drops on the timeline', () => {
  it('places an image and a video back to back from the drop time and skips the audio file', async () => {
    const store = makeStore();
    const uploads: string[] = [];
    const upload = async (f: File) => {
      uploads.push(f.name);
      return f.name.endsWith('.PNG') ? answered(f.name, 'image', 0) : answered(f.name, 'video', 4);
    };
    const failures = await dropFiles(store, [file('a.PNG'), file('b.mp3'), file('c.mov')], 'V1', 2, upload);
    expect(failures).toEqual([]);
    expect(uploads).toEqual(['a.PNG', 'c.mov']);
    expect(placed(store, 'V1')).toEqual([
      ['/srv/a.PNG', 2, 5],
      ['/srv/c.mov', 7, 4],
    ]);
  });

  it('a file the server refuses places no clip and says why', async () => {
    const store = makeStore();
    const upload = async (f: File) => {
      if (f.name === 'bad.mp4') throw new Error('bad.mp4 is not media this server reads');
      return answered(f.name, 'video', 3);
    };
    const failures = await dropFiles(store, [file('bad.mp4'), file('good.mp4')], 'V1', 0, upload);
    expect(failures).toEqual(['bad.mp4 was not imported: bad.mp4 is not media this server reads']);
    expect(placed(store, 'V1')).toEqual([['/srv/good.mp4', 0, 3]]);
  });

  it.each([
    ['an unreadable payload', '{oops', 'V1', 0],
    ['audio onto a video track', JSON.stringify({ path: '/m/s.wav', type: 'audio', duration: 2, name: 's' }), 'V1', 0],
    ['a picture onto an audio track', JSON.stringify({ path: '/m/p.png', type: 'image', duration: 0, name: 'p' }), 'A1', 0],
    ['an item without a type onto an audio track', JSON.stringify({ path: '/m/v.mp4', name: 'v' }), 'A1', 0],
    ['a video item', JSON.stringify({ path: '/m/v.mp4', type: 'video', duration: 2, name: 'v' }), 'V1', 1],
  ])('a pool drop of %s places %i clips', (_name, payload, track, videoClips) => {
    const store = makeStore();
    dropPoolItem(store, payload, track, 0);
    expect(store.getState().clips.filter((c) => c.type !== 'audio')).toHaveLength(videoClips);
  });

  it.each([
    ['with sound gets its sound clip', true, 1],
    ['without sound gets none', false, 0],
  ])('a video %s, dragged from the pool or dropped as a file', async (_name, hasAudio, sounds) => {
    const item = { ...answered('v.mp4', 'video', 2), has_audio: hasAudio };
    const counts = (store: ReturnType<typeof makeStore>) => [placed(store, 'V1').length, placed(store, 'A1').length];
    const pool = makeStore();
    dropPoolItem(pool, mediaDragPayload(item), 'V1', 0);
    expect(counts(pool)).toEqual([1, sounds]);
    const dropped = makeStore();
    await dropFiles(dropped, [file('v.mp4')], 'V1', 0, async () => item);
    expect(counts(dropped)).toEqual([1, sounds]);
  });
});
