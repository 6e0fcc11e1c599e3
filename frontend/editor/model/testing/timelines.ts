// Timelines the FCPXML checks run on: pictures only; video with its linked sound and
// transitions; titles and subtitles; edges between frames, with a subtitle past the end.
import { defaultTitleStyle } from '../defaults';
import type { EditState, Subtitle } from '../records';
import { A1, A2, V1, V2, clip, linked, timeline } from './fixtures';

export interface FixtureTimeline {
  name: string;
  state: EditState;
  subtitles: Subtitle[];
}

const dissolve = { type: 'cross-dissolve', duration: 0.5 };

export const fixtureTimelines: FixtureTimeline[] = [
  {
    name: 'video only',
    state: timeline([
      clip('a', V1, 0, 2.5, { sourcePath: '/srv/out/a.mp4', trimStart: 1 }),
      clip('b', V1, 2.5, 3, { sourcePath: 'C:\\Users\\Ana\\My Videos\\b#1 100%.mp4' }),
      clip('p', V2, 1, 2, { sourcePath: '\\\\nas\\share\\still.png', type: 'image' }),
    ]),
    subtitles: [],
  },
  {
    name: 'linked audio with transitions',
    state: timeline([
      ...linked(
        clip('v1', V1, 0, 4, { sourcePath: '/srv/out/shot1.mp4', transitionOut: dissolve }),
        clip('s1', A1, 0, 4, { sourcePath: '/srv/out/shot1.mp4' }),
      ),
      ...linked(
        clip('v2', V1, 4, 3, { sourcePath: '/srv/out/shot2.mp4', transitionIn: { type: 'wipe-left', duration: 1 } }),
        clip('s2', A1, 4, 3, { sourcePath: '/srv/out/shot2.mp4' }),
      ),
      clip('m', A2, 0, 7, { sourcePath: '/srv/out/music & voice.wav', volume: 0.4 }),
    ]),
    subtitles: [],
  },
  {
    name: 'titles and subtitles',
    state: timeline([
      clip('t', V2, 0, 5, {
        type: 'text',
        sourcePath: '',
        assetId: null,
        textStyle: { ...defaultTitleStyle, text: 'Chapter <1> & "more"' },
      }),
      clip('t2', V1, 5, 2, { type: 'text', sourcePath: '', assetId: null }),
    ]),
    subtitles: [
      { id: 's1', start: 0.5, end: 2, text: 'Hello,\nworld' },
      { id: 's2', start: 2.5, end: 4, text: "It's \u0007here" },
    ],
  },
  {
    name: 'edges between frames',
    state: timeline([
      ...linked(clip('v1', V1, 0, 3.34, { sourcePath: '/srv/out/a.mp4' }), clip('s1', A1, 0, 3.34, { sourcePath: '/srv/out/a.mp4' })),
      clip('v2', V1, 3.34, 3.34, { sourcePath: '/srv/out/b.mp4', trimStart: 0.07 }),
      clip('v3', V1, 6.68, 3.32, { sourcePath: '/srv/out/c.mp4' }),
    ]),
    subtitles: [{ id: 'late', start: 9.5, end: 14, text: 'past the end' }],
  },
];
