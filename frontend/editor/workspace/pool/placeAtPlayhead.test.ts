import { describe, expect, it } from 'vitest';
import type { MediaBinItem } from '../../editorRecords';
import { copyDefaultTracks } from '../../model';
import { useEditorStore } from '../../store/editorStore';
import { placeAtPlayhead } from './placeAtPlayhead';

const item = (type: MediaBinItem['type'], over: Partial<MediaBinItem> = {}): MediaBinItem => ({
  path: `/out/${type}.bin`,
  name: type,
  type,
  duration: 4,
  width: 64,
  height: 36,
  has_audio: true,
  ...over,
});

/** Each clip as track id, type, start and the track ids of its links. */
const placed = () => {
  const { tracks, clips } = useEditorStore.getState();
  const trackOf = (id: string) => tracks[clips.find((c) => c.id === id)!.trackIndex].id;
  return clips.map((c) => [tracks[c.trackIndex].id, c.type, c.startTime, (c.linkedClipIds ?? []).map(trackOf)]);
};

describe('a pool item placed from the keyboard', () => {
  // item, what lies on the timeline after it is placed at the playhead (2.5 s)
  it.each([
    [
      'a video with sound',
      item('video'),
      [
        ['V1', 'video', 2.5, ['A1']],
        ['A1', 'audio', 2.5, ['V1']],
      ],
    ],
    ['a video without sound', item('video', { has_audio: false }), [['V1', 'video', 2.5, []]]],
    ['a still', item('image', { duration: 0 }), [['V1', 'image', 2.5, []]]],
    ['a sound', item('audio'), [['A1', 'audio', 2.5, []]]],
  ])('%s goes to the first track of its kind at the playhead', (_name, media, expected) => {
    useEditorStore.setState({ currentProjectId: 'p1', playheadPosition: 2.5 });
    expect(placeAtPlayhead(useEditorStore, media)).not.toBe('');
    expect(placed()).toEqual(expected);
  });

  it('a video track added below V1 is the one the film is built on, so it takes the picture', () => {
    useEditorStore.setState({ currentProjectId: 'p1' });
    useEditorStore.getState().addTrack('video');
    placeAtPlayhead(useEditorStore, item('video'));
    expect(placed().map(([track]) => track)).toEqual(['V3', 'A1']);
  });

  it('without a track of its kind nothing is placed', () => {
    useEditorStore.setState({ currentProjectId: 'p1', tracks: copyDefaultTracks().filter((t) => t.kind === 'video') });
    expect(placeAtPlayhead(useEditorStore, item('audio'))).toBe('');
    expect(useEditorStore.getState().clips).toEqual([]);
  });
});
