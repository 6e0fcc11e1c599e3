import { describe, expect, it } from 'vitest';
import { makeTrack } from '../defaults';
import { emptyHistory, pushUndo, undo } from '../history';
import type { EditorAsset, PlacedMedia } from '../records';
import { A1, V1, sequentialIds, timeline } from '../testing/fixtures';
import { addClipFromAsset } from './placement';
import { addTakeToAsset, deleteTakeFromAsset, setAssetActiveTake } from './takes';

const place = (item: PlacedMedia, trackId: string, s = timeline([])) =>
  addClipFromAsset(s, item, trackId, 4, { newId: sequentialIds(), now: 1000 });

describe('placing media', () => {
  it.each([
    // item type, track, accepted, clip type, duration
    ['audio', 'A2', true, 'audio', 3],
    ['audio', 'V1', false],
    ['video', 'A1', false],
    ['image', 'A1', false],
    ['image', 'V2', true, 'image', 5],
    [undefined, 'V1', true, 'video', 3],
    [undefined, 'A1', false],
    ['video', 'V9', false],
  ] as const)('a %s item on %s', (type, trackId, accepted, clipType?, duration?) => {
    const placed = place({ path: 'C:\\gen\\shot.mp4', type }, trackId);
    if (!accepted) {
      expect(placed.id).toBe('');
      expect(placed.state.clips).toEqual([]);
      expect(placed.state.assets).toEqual([]);
      return;
    }
    expect(placed.state.clips[0]).toMatchObject({ id: placed.id, type: clipType, duration, startTime: 4, sourcePath: 'C:\\gen\\shot.mp4' });
    expect(placed.state.assets).toEqual([
      expect.objectContaining({
        name: 'shot.mp4',
        path: 'C:\\gen\\shot.mp4',
        url: 'C:\\gen\\shot.mp4',
        createdAt: 1000,
        source_component: '',
      }),
    ]);
  });

  it('a video brings its sound on the first audio track, linked both ways, in two undo steps', () => {
    const start = timeline([]);
    const placed = place({ path: '/m/a.mp4', type: 'video', duration: 2.5, name: 'Shot' }, 'V1', start);
    const [picture, sound] = placed.state.clips;
    expect(picture).toMatchObject({ id: placed.id, trackIndex: V1, linkedClipIds: [sound.id] });
    expect(sound).toMatchObject({ type: 'audio', trackIndex: A1, duration: 2.5, assetId: picture.assetId, linkedClipIds: [picture.id] });

    let history = emptyHistory();
    for (const point of placed.undoPoints) history = pushUndo(history, point);
    const first = undo(placed.state, history)!;
    expect(first.state.clips).toHaveLength(1);
    expect(first.state.clips[0]).toMatchObject({ id: picture.id, trackIndex: V1 });
    expect(first.state.clips[0].linkedClipIds).toBeUndefined();
    expect(undo(first.state, first.history)!.state.clips).toEqual([]);
    expect(placed.undoPoints[0].clips).toEqual(start.clips);
  });

  it('a video on a document without audio tracks is placed alone', () => {
    const s = timeline([], { tracks: [makeTrack('V1', 'video')] });
    const placed = place({ path: '/m/a.mp4' }, 'V1', s);
    expect(placed.state.clips).toHaveLength(1);
    expect(placed.state.clips[0].linkedClipIds).toBeUndefined();
  });

  it('the same path twice makes one asset and two clips', () => {
    const once = place({ path: '/m/p.png', type: 'image' }, 'V1');
    const twice = addClipFromAsset(once.state, { path: '/m/p.png', type: 'image' }, 'V2', 0);
    expect(twice.state.assets).toHaveLength(1);
    expect(twice.state.clips.map((c) => c.assetId)).toEqual([once.state.assets[0].id, once.state.assets[0].id]);
  });

  it.each([
    ['/srv/out/', 'Untitled'],
    ['/srv/out/x.wav', 'x.wav'],
  ])('an item without a name at %s is named %s', (path, name) => {
    expect(place({ path, type: 'audio' }, 'A1').state.assets[0].name).toBe(name);
  });
});

const asset = (over: Partial<EditorAsset> = {}): EditorAsset => ({
  id: 'as',
  createdAt: 1,
  type: 'video',
  path: '/m/t0.mp4',
  url: '/m/t0.mp4',
  name: 't0',
  duration: 2,
  width: 0,
  height: 0,
  source_component: '',
  thumbnail: '/m/t0.png',
  ...over,
});

describe('takes of an asset', () => {
  it('a first new take keeps the asset itself as take one and becomes active', () => {
    const s = addTakeToAsset(timeline([], { assets: [asset()] }), 'as', { url: '/m/t1.mp4', path: '/m/t1.mp4' }, 50);
    expect(s.assets[0]).toMatchObject({
      activeTakeIndex: 1,
      path: '/m/t1.mp4',
      thumbnail: '/m/t0.png',
      takes: [
        { url: '/m/t0.mp4', path: '/m/t0.mp4', thumbnail: '/m/t0.png', createdAt: 1 },
        { url: '/m/t1.mp4', path: '/m/t1.mp4', createdAt: 50 },
      ],
    });
  });

  it.each([
    [-3, 0, '/m/t0.mp4'],
    [9, 2, '/m/t2.mp4'],
  ])('choosing take %i is limited to take %i', (index, active, path) => {
    const takes = [0, 1, 2].map((n) => ({ url: `/m/t${n}.mp4`, path: `/m/t${n}.mp4`, createdAt: n }));
    const s = setAssetActiveTake(timeline([], { assets: [asset({ takes, activeTakeIndex: 1 })] }), 'as', index);
    expect(s.assets[0]).toMatchObject({ activeTakeIndex: active, path, url: path });
  });

  it('deleting keeps the last take, and the active index stays in range', () => {
    const takes = [0, 1].map((n) => ({ url: `/m/t${n}.mp4`, path: `/m/t${n}.mp4`, createdAt: n }));
    const two = timeline([], { assets: [asset({ takes, activeTakeIndex: 1 })] });
    const one = deleteTakeFromAsset(two, 'as', 0);
    expect(one.assets[0]).toMatchObject({ takes: [takes[1]], activeTakeIndex: 0, path: '/m/t1.mp4' });
    expect(deleteTakeFromAsset(one, 'as', 0).assets).toEqual(one.assets);
  });
});
