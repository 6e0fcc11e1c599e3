// FCPXML 1.11 of the timeline: every track's clips in one spine, the track named "V1" as the
// main storyline and the others in lanes; text clips and subtitles are titles.
import { defaultTitleStyle } from '../defaults';
import { lastPathComponent } from '../paths';
import type { EditorClip, EditorTrack, Subtitle } from '../records';
import { fileUrl } from './fileUrl';

export interface FcpxmlInput {
  projectName: string;
  fps: number;
  width: number;
  height: number;
  tracks: readonly EditorTrack[];
  clips: readonly EditorClip[];
  textOverlays: readonly Subtitle[];
}

// XML 1.0 has no form at all for these control characters.
// eslint-disable-next-line no-control-regex -- these are exactly the characters to drop
const illegalInXml = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]/g;

export function escapeXml(text: string): string {
  return text
    .replace(illegalInXml, '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&apos;');
}

export function formatFcpxmlTime(seconds: number, fps: number): string {
  return `${Math.round(seconds * fps)}/${fps}s`;
}

// The title template every title refers to.
const basicTitle = {
  name: 'Basic Title',
  uid: '.../Titles.localized/Bumper:Opener.localized/Basic Title.localized/Basic Title.moti',
};

const attrs = (pairs: [string, string | number][]) => pairs.map(([k, v]) => ` ${k}="${escapeXml(String(v))}"`).join('');

const pad = (n: number) => ' '.repeat(n);

// Clips of the main track carry no lane.
const laneAttr = (lane: number | null): [string, number][] => (lane === null ? [] : [['lane', lane]]);

export function buildFcpxml(input: FcpxmlInput): string {
  const { fps, tracks, clips } = input;
  const time = (seconds: number) => formatFcpxmlTime(seconds, fps);
  const sequenceLength = clips.reduce((end, clip) => Math.max(end, clip.startTime + clip.duration), 0);

  const assetIds = new Map<string, string>();
  for (const clip of clips) {
    if (clip.type !== 'text' && clip.sourcePath && !assetIds.has(clip.sourcePath)) {
      assetIds.set(clip.sourcePath, `r${assetIds.size + 1}`);
    }
  }
  // A media clip without a file has nothing to refer to and is left out.
  const writable = (clip: EditorClip) => clip.type === 'text' || assetIds.has(clip.sourcePath);
  const titleText = (clip: EditorClip) => clip.textStyle?.text ?? defaultTitleStyle.text;
  const hasTitles = input.textOverlays.length > 0 || clips.some((clip) => clip.type === 'text');
  const effectId = `r${assetIds.size + 1}`;

  const titleLines = (name: string, lane: number | null, offset: number, duration: number): string[] => [
    `${pad(10)}<title${attrs([
      ['ref', effectId],
      ['name', name],
      ...laneAttr(lane),
      ['offset', time(offset)],
      ['duration', time(duration)],
    ])}>`,
    `${pad(12)}<text>${escapeXml(name)}</text>`,
    `${pad(10)}</title>`,
  ];

  const clipLines = (clip: EditorClip, track: EditorTrack, lane: number | null): string[] => {
    if (clip.type === 'text') return titleLines(titleText(clip), lane, clip.startTime, clip.duration);
    const element = track.kind === 'audio' ? 'audio' : 'asset-clip';
    return [
      `${pad(10)}<${element}${attrs([
        ['ref', assetIds.get(clip.sourcePath)!],
        ['name', lastPathComponent(clip.sourcePath)],
        ...laneAttr(lane),
        ['offset', time(clip.startTime)],
        ['duration', time(clip.duration)],
        ['start', time(clip.trimStart)],
      ])} />`,
    ];
  };

  const onTrack = (index: number) =>
    clips.filter((clip) => clip.trackIndex === index && writable(clip)).sort((a, b) => a.startTime - b.startTime);

  const mainIndex = tracks.findIndex((track) => track.name === 'V1');
  const mainBlock = mainIndex < 0 ? [] : onTrack(mainIndex).flatMap((clip) => clipLines(clip, tracks[mainIndex], null));
  let lane = 0;
  const laneBlocks: string[][] = [];
  tracks.forEach((track, index) => {
    if (index === mainIndex) return;
    const laned = onTrack(index);
    if (laned.length === 0) return;
    lane += 1;
    laneBlocks.push(laned.flatMap((clip) => clipLines(clip, track, lane)));
  });
  const overlayLane = lane + 1;
  const overlayBlock = input.textOverlays.flatMap((sub) => titleLines(sub.text, overlayLane, sub.start, sub.end - sub.start));

  const block = (lines: string[]) => (lines.length > 0 ? lines : ['']);
  const resourceLines = [
    ...[...assetIds].flatMap(([path, id]) => [
      `${pad(6)}<asset${attrs([
        ['id', id],
        ['name', lastPathComponent(path)],
      ])}>`,
      `${pad(8)}<media-rep${attrs([
        ['kind', 'original-media'],
        ['src', fileUrl(path)],
      ])} />`,
      `${pad(6)}</asset>`,
    ]),
    ...(hasTitles
      ? [
          `${pad(6)}<effect${attrs([
            ['id', effectId],
            ['name', basicTitle.name],
            ['uid', basicTitle.uid],
          ])} />`,
        ]
      : []),
  ];

  return [
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<!DOCTYPE fcpxml>',
    '<fcpxml version="1.11">',
    '  <resources>',
    `    <format${attrs([
      ['id', 'r0'],
      ['name', `FFVideoFormat${input.height}p${fps}`],
      ['frameDuration', `1/${fps}s`],
      ['width', input.width],
      ['height', input.height],
    ])} />`,
    ...block(resourceLines),
    '  </resources>',
    '  <library>',
    `    <event${attrs([['name', input.projectName]])}>`,
    `      <project${attrs([['name', input.projectName]])}>`,
    `        <sequence${attrs([
      ['format', 'r0'],
      ['duration', time(sequenceLength)],
    ])}>`,
    '          <spine>',
    ...block(mainBlock),
    ...(laneBlocks.length > 0 ? laneBlocks.flat() : ['']),
    ...block(overlayBlock),
    '          </spine>',
    '        </sequence>',
    '      </project>',
    '    </event>',
    '  </library>',
    '</fcpxml>',
    '',
  ].join('\n');
}
