import { describe, expect, it } from 'vitest';
import { makeTrack, noTransition } from '../defaults';
import { emptyHistory, pushUndo, redo, undo } from '../history';
import type { EditState } from '../records';
import { A1, A2, V1, V2, clip, linked, sequentialIds, timeline } from '../testing/fixtures';
import {
  addClip,
  duplicateClips,
  moveClip,
  removeClip,
  setTransition,
  slideClip,
  slipClip,
  splitClip,
  trimClipEnd,
  trimClipStart,
} from './clips';
import { cutClips, pasteClips } from './clipboard';
import { rippleDelete } from './ripple';
import { replaceSubtitles } from './subtitles';
import { addTrack } from './tracks';

const [video, sound] = linked(clip('v', V1, 1, 2), clip('a', A1, 1, 2));
const dissolve = { type: 'cross-dissolve', duration: 1 };

interface Row {
  name: string;
  before: EditState;
  op: (s: EditState) => EditState;
  after: Partial<EditState>;
}

// Each row: the timeline before, the operation (as the store applies it), the timeline after.
const rows: Row[] = [
  {
    name: 'move: a linked sound follows in time, and keeps its track where none of its kind lies there',
    before: timeline([video, sound]),
    op: (s) => moveClip(s, 'v', 3, V2),
    after: {
      clips: [
        { ...video, startTime: 3, trackIndex: V2 },
        { ...sound, startTime: 3 },
      ],
    },
  },
  {
    name: 'move: the partner follows one track down when that track is of its kind',
    before: timeline(linked(clip('v', V2, 0, 2), clip('a', A1, 0, 2))),
    op: (s) => moveClip(s, 'v', 1, V1),
    after: { clips: linked(clip('v', V1, 1, 2), clip('a', A2, 1, 2)) },
  },
  {
    name: 'move: a start before 0 is 0, and partners are held at 0',
    before: timeline(linked(clip('v', V1, 1, 2), clip('a', A1, 0.5, 2))),
    op: (s) => moveClip(s, 'v', -1, V1),
    after: { clips: linked(clip('v', V1, 0, 2), clip('a', A1, 0, 2)) },
  },
  {
    name: 'move: a video onto an audio track is refused',
    before: timeline([video, sound]),
    op: (s) => moveClip(s, 'v', 5, A2),
    after: { clips: [video, sound] },
  },
  {
    name: 'move: a clip onto a track that does not exist is refused',
    before: timeline([video, sound]),
    op: (s) => moveClip(s, 'v', 5, 9),
    after: { clips: [video, sound] },
  },
  {
    name: 'trim start: source time moves by the shift times the speed',
    before: timeline([clip('c', V1, 2, 4, { speed: 2, trimStart: 1 })]),
    op: (s) => trimClipStart(s, 'c', 3),
    after: { clips: [clip('c', V1, 3, 3, { speed: 2, trimStart: 3 })] },
  },
  {
    name: 'trim start past the end leaves a 0.1 s clip at the requested start',
    before: timeline([clip('c', V1, 2, 4)]),
    op: (s) => trimClipStart(s, 'c', 7),
    after: { clips: [clip('c', V1, 7, 0.1, { trimStart: 5 })] },
  },
  {
    name: 'trim end before the start leaves 0.1 s',
    before: timeline([clip('c', V1, 2, 4)]),
    op: (s) => trimClipEnd(s, 'c', 1),
    after: { clips: [clip('c', V1, 2, 0.1)] },
  },
  {
    name: 'split: the right part starts its source later by the head times the speed',
    before: timeline([clip('c', V1, 2, 4, { speed: 2, trimStart: 1, transitionIn: dissolve, transitionOut: dissolve, lut: 'warm' })]),
    op: (s) => splitClip(s, 'c', 3, sequentialIds()),
    after: {
      clips: [
        clip('c', V1, 2, 1, { speed: 2, trimStart: 1, transitionIn: dissolve, transitionOut: noTransition(), lut: 'warm' }),
        clip('c', V1, 3, 3, { id: 'clip-n1', speed: 2, trimStart: 3, transitionIn: noTransition(), transitionOut: dissolve, lut: 'warm' }),
      ],
    },
  },
  ...[2, 6].map((at) => ({
    name: `split exactly at the clip's ${at === 2 ? 'start' : 'end'} changes nothing`,
    before: timeline([clip('c', V1, 2, 4)]),
    op: (s: EditState) => splitClip(s, 'c', at, sequentialIds()),
    after: { clips: [clip('c', V1, 2, 4)] },
  })),
  {
    name: 'split of a linked pair cuts both; left parts stay linked, right parts are linked to each other',
    before: timeline([video, sound, clip('x', V2, 0, 1)]),
    op: (s) => splitClip(s, 'a', 2, sequentialIds()),
    after: {
      clips: [
        { ...video, duration: 1 },
        { ...sound, duration: 1 },
        clip('x', V2, 0, 1),
        clip('v', V1, 2, 1, { id: 'clip-n1', trimStart: 1, linkedClipIds: ['clip-n2'] }),
        clip('a', A1, 2, 1, { id: 'clip-n2', trimStart: 1, linkedClipIds: ['clip-n1'] }),
      ],
    },
  },
  // Every edge and source change of a clip changes its link group alike, as a move does.
  {
    name: 'trim end of a linked video: its sound ends where it ends',
    before: timeline(linked(clip('v', V1, 0, 3), clip('a', A1, 0, 3))),
    op: (s) => trimClipEnd(s, 'v', 2),
    after: { clips: linked(clip('v', V1, 0, 2), clip('a', A1, 0, 2)) },
  },
  {
    name: 'trim start of a linked sound: the video starts later and shows later source too',
    before: timeline(linked(clip('v', V1, 1, 4, { speed: 2 }), clip('a', A1, 1, 4))),
    op: (s) => trimClipStart(s, 'a', 2),
    after: { clips: linked(clip('v', V1, 2, 3, { speed: 2, trimStart: 2 }), clip('a', A1, 2, 3, { trimStart: 1 })) },
  },
  {
    name: 'trim start earlier: a partner that starts sooner is held at 0',
    before: timeline(linked(clip('v', V1, 1, 2, { trimStart: 2 }), clip('a', A1, 0.5, 2, { trimStart: 2 }))),
    op: (s) => trimClipStart(s, 'v', 0),
    after: { clips: linked(clip('v', V1, 0, 3, { trimStart: 1 }), clip('a', A1, 0, 2.5, { trimStart: 1.5 })) },
  },
  {
    name: 'slip and slide of a linked video carry its sound',
    before: timeline(linked(clip('v', V1, 2, 2, { trimStart: 1 }), clip('a', A1, 2, 2, { trimStart: 1 }))),
    op: (s) => slideClip(slipClip(s, 'v', 0.5), 'v', 1),
    after: { clips: linked(clip('v', V1, 3, 2, { trimStart: 1.5 }), clip('a', A1, 3, 2, { trimStart: 1.5 })) },
  },
  {
    name: 'slip: source moves by delta times speed, never before 0',
    before: timeline([clip('c', V1, 2, 4, { speed: 2, trimStart: 1 }), clip('d', V1, 6, 1, { trimStart: 1 })]),
    op: (s) => slipClip(slipClip(s, 'c', 0.5), 'd', -3),
    after: { clips: [clip('c', V1, 2, 4, { speed: 2, trimStart: 2 }), clip('d', V1, 6, 1)] },
  },
  {
    name: 'slide: the clip alone moves, never before 0',
    before: timeline([clip('c', V1, 1, 2), clip('d', V1, 3, 2)]),
    op: (s) => slideClip(s, 'c', -4),
    after: { clips: [clip('c', V1, 0, 2), clip('d', V1, 3, 2)] },
  },
  {
    name: 'ripple delete of the first and third of four back-to-back clips, added out of order',
    before: timeline([clip('c3', V1, 4, 2), clip('c1', V1, 0, 2), clip('c4', V1, 6, 2), clip('c2', V1, 2, 2), clip('o', V2, 5, 1)]),
    op: (s) => rippleDelete(s, ['c3', 'c1']),
    after: { clips: [clip('c4', V1, 2, 2), clip('c2', V1, 0, 2), clip('o', V2, 5, 1)] },
  },
  {
    name: 'ripple delete of one clip of a pair removes both and closes the gap on both tracks',
    before: timeline([clip('w', V1, 0, 1), video, sound, clip('z', V1, 3, 2), clip('m', A1, 4, 1)], {
      selectedClipIds: new Set(['v', 'a']),
      inspectedClipId: 'v',
    }),
    op: (s) => rippleDelete(s, ['v']),
    after: {
      clips: [clip('w', V1, 0, 1), clip('z', V1, 1, 2), clip('m', A1, 2, 1)],
      selectedClipIds: new Set(),
      inspectedClipId: null,
    },
  },
  {
    name: 'duplicate puts unlinked copies right after their originals',
    before: timeline([video, sound]),
    op: (s) => duplicateClips(s, ['v', 'gone', 'a'], sequentialIds()).state,
    after: {
      clips: [video, sound, clip('v', V1, 3, 2, { id: 'clip-n1' }), clip('a', A1, 3, 2, { id: 'clip-n2' })],
    },
  },
  {
    name: 'paste: clips copied from 10, 12 and 15 s land at 2, 4 and 7 s on their tracks, selected',
    before: timeline([clip('old', V2, 0, 1)], { selectedClipIds: new Set(['old']) }),
    op: (s) =>
      pasteClips(
        s,
        { clips: [clip('p', V1, 10, 1), ...linked(clip('q', V2, 12, 1), clip('r', A1, 15, 1))], copiedAt: 0 },
        2,
        sequentialIds(),
      ),
    after: {
      clips: [
        clip('old', V2, 0, 1),
        clip('p', V1, 2, 1, { id: 'clip-n1' }),
        clip('q', V2, 4, 1, { id: 'clip-n2' }),
        clip('r', A1, 7, 1, { id: 'clip-n3' }),
      ],
      selectedClipIds: new Set(['clip-n1', 'clip-n2', 'clip-n3']),
    },
  },
  {
    name: 'a video track is added above the audio tracks and clips stay on their tracks',
    before: timeline([clip('v', V2, 0, 1), clip('a1', A1, 0, 1), clip('a2', A2, 0, 1)]),
    op: (s) => addTrack(s, 'video'),
    after: {
      tracks: ['V2', 'V1', 'V3', 'A1', 'A2'].map((id) => makeTrack(id, id.startsWith('A') ? 'audio' : 'video')),
      clips: [clip('v', 0, 0, 1), clip('a1', 3, 0, 1, { type: 'audio' }), clip('a2', 4, 0, 1, { type: 'audio' })],
    },
  },
  {
    name: 'a transition is set on one side as a copy',
    before: timeline([clip('c', V1, 0, 2)]),
    op: (s) => setTransition(setTransition(s, 'c', 'out', dissolve), 'c', 'in', { type: 'wipe-left', duration: 0.3 }),
    after: { clips: [clip('c', V1, 0, 2, { transitionIn: { type: 'wipe-left', duration: 0.3 }, transitionOut: dissolve })] },
  },
  {
    name: 'removing a clip takes it out of the selection and the inspector; partners keep their link',
    before: timeline([video, sound], { selectedClipIds: new Set(['v', 'a']), inspectedClipId: 'v' }),
    op: (s) => removeClip(s, 'v'),
    after: { clips: [sound], selectedClipIds: new Set(['a']), inspectedClipId: null },
  },
  {
    name: 'a clip is added with a new id at the end',
    before: timeline([video]),
    op: (s) => addClip(s, { ...clip('', V2, 4, 1) }, sequentialIds()).state,
    after: { clips: [video, clip('clip-n1', V2, 4, 1, { sourcePath: '/media/.mp4' })] },
  },
  {
    name: 'subtitles read from a file replace the old ones; an empty read keeps them',
    before: timeline([], { subtitles: [{ id: 's', start: 0, end: 1, text: 'old' }] }),
    op: (s) => replaceSubtitles(replaceSubtitles(s, []), [{ id: 'n', start: 2, end: 3, text: 'new' }]),
    after: { subtitles: [{ id: 'n', start: 2, end: 3, text: 'new' }] },
  },
];

const timelineOf = ({ tracks, clips, assets, subtitles }: EditState) => ({ tracks, clips, assets, subtitles });

describe('editing operations, each undone and redone', () => {
  it.each(rows)('$name', ({ before, op, after }) => {
    const edited = op(before);
    expect(edited).toEqual({ ...before, ...after });

    const history = pushUndo(emptyHistory(), before);
    const undone = undo(edited, history)!;
    expect(timelineOf(undone.state)).toEqual(timelineOf(before));
    const redone = redo(undone.state, undone.history)!;
    expect(timelineOf(redone.state)).toEqual(timelineOf(edited));
    expect(redone.history.redoStack).toEqual([]);
  });

  it('cut takes the selection out with its gap; pasting brings it back at the playhead, selected', () => {
    const s = timeline([clip('a', V1, 0, 2), clip('b', V1, 2, 3), clip('c', V1, 5, 1)], { selectedClipIds: new Set(['b']) });
    const cut = cutClips(s, 42);
    expect(cut.clipboard).toEqual({ clips: [clip('b', V1, 2, 3)], copiedAt: 42 });
    expect(cut.state.clips).toEqual([clip('a', V1, 0, 2), clip('c', V1, 2, 1)]);
    const pasted = pasteClips(cut.state, cut.clipboard, 3, sequentialIds());
    expect(pasted.clips.at(-1)).toEqual(clip('b', V1, 3, 3, { id: 'clip-n1' }));
    expect(pasted.selectedClipIds).toEqual(new Set(['clip-n1']));
    expect(cutClips(timeline([clip('a', V1, 0, 2)]))).toMatchObject({ clipboard: null, state: { clips: [clip('a', V1, 0, 2)] } });
  });

  it('operations on a missing clip return the clip list unchanged', () => {
    const s = timeline([video, sound]);
    for (const edited of [
      moveClip(s, 'gone', 1, V1),
      trimClipStart(s, 'gone', 1),
      trimClipEnd(s, 'gone', 1),
      splitClip(s, 'gone', 1),
      slipClip(s, 'gone', 1),
      slideClip(s, 'gone', 1),
      setTransition(s, 'gone', 'in', dissolve),
    ]) {
      expect(edited.clips).toEqual(s.clips);
    }
  });

  it('a clip on a track that does not exist is left alone by moves, track changes and ripples', () => {
    const stray = clip('stray', 7, 1, 2, { type: 'video' });
    const s = timeline([clip('c', V1, 0, 1), stray]);
    expect(moveClip(s, 'stray', 3, V1).clips[1]).toMatchObject({ startTime: 3, trackIndex: V1 });
    expect(addTrack(s, 'audio').clips[1]).toEqual(stray);
    expect(rippleDelete(s, ['c']).clips).toEqual([stray]);
  });
});
