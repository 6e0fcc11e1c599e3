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

/**
 * The frame a time falls on, halves rounded up. The server's render rounds every edge the same
 * way (the margin keeps float noise of a sum from tipping a half the other way).
 */
export const frameAt = (seconds: number, fps: number) => Math.floor(seconds * fps + 0.5 + 1e-6);

export function formatFcpxmlTime(seconds: number, fps: number): string {
  return `${frameAt(seconds, fps)}/${fps}s`;
}

/** An item's place on the frame grid: its first frame and the frame after it. */
interface Span {
  first: number;
  end: number;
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
  const frames = (n: number) => `${n}/${fps}s`;
  // Every edge lies on the grid and every length is the difference of two edges, so items
  // that meet in the document meet here, and none ends past the sequence.
  const sequenceEnd = clips.reduce((end, clip) => Math.max(end, frameAt(clip.startTime + clip.duration, fps)), 0);
  const spanOf = (start: number, end: number): Span => ({
    first: Math.min(frameAt(start, fps), sequenceEnd),
    end: Math.min(frameAt(end, fps), sequenceEnd),
  });
  const timing = ({ first, end }: Span): [string, string][] => [
    ['offset', frames(first)],
    ['duration', frames(end - first)],
  ];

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

  const titleLines = (name: string, lane: number | null, span: Span): string[] => [
    `${pad(10)}<title${attrs([['ref', effectId], ['name', name], ...laneAttr(lane), ...timing(span)])}>`,
    `${pad(12)}<text>${escapeXml(name)}</text>`,
    `${pad(10)}</title>`,
  ];

  const clipLines = (clip: EditorClip, track: EditorTrack, lane: number | null, span: Span): string[] => {
    if (span.end <= span.first) return [];
    if (clip.type === 'text') return titleLines(titleText(clip), lane, span);
    const element = track.kind === 'audio' ? 'audio' : 'asset-clip';
    return [
      `${pad(10)}<${element}${attrs([
        ['ref', assetIds.get(clip.sourcePath)!],
        ['name', lastPathComponent(clip.sourcePath)],
        ...laneAttr(lane),
        ...timing(span),
        ['start', time(clip.trimStart)],
      ])} />`,
    ];
  };

  const onTrack = (index: number) =>
    clips.filter((clip) => clip.trackIndex === index && writable(clip)).sort((a, b) => a.startTime - b.startTime);
  const lanedLines = (index: number, lane: number) =>
    onTrack(index).flatMap((clip) => clipLines(clip, tracks[index], lane, spanOf(clip.startTime, clip.startTime + clip.duration)));

  // The main storyline shows one clip at a time, as the film does: a clip that runs into the
  // next ends where the next begins.
  const mainIndex = tracks.findIndex((track) => track.name === 'V1');
  const main = mainIndex < 0 ? [] : onTrack(mainIndex);
  const mainBlock = main.flatMap((clip, i) => {
    const span = spanOf(clip.startTime, clip.startTime + clip.duration);
    const next = main[i + 1];
    if (next) span.end = Math.min(span.end, Math.max(span.first, frameAt(next.startTime, fps)));
    return clipLines(clip, tracks[mainIndex], null, span);
  });
  let lane = 0;
  const laneBlocks: string[][] = [];
  tracks.forEach((_track, index) => {
    if (index === mainIndex) return;
    if (onTrack(index).length === 0) return;
    lane += 1;
    laneBlocks.push(lanedLines(index, lane));
  });
  const overlayLane = lane + 1;
  // Subtitles past the last clip are not in the film either: cut at the sequence's end.
  const overlayBlock = input.textOverlays.flatMap((sub) => {
    const span = spanOf(sub.start, sub.end);
    return span.end > span.first ? titleLines(sub.text, overlayLane, span) : [];
  });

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
      ['duration', frames(sequenceEnd)],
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
