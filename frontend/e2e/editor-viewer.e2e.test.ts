// The editor's viewer and timeline at a small window: the layout a new project opens with.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { defaultSubtitleStyle, defaultTitleStyle, newClipValues, titlePresets } from '../editor/model';
import { CLIENT_HEADERS } from '../shell/api/config';
import { RENDER_MS } from '../test/deadlines';
import { makeVideo, solidPng } from './fixtureFiles';
import { decodePng, type Pixels } from './pictures';
import { saveScreenshot } from './harness';
import { studioLifecycle } from './studioLifecycle';

const scratch = mkdtempSync(join(tmpdir(), 'editor-viewer-'));
const studio = studioLifecycle({
  viewport: { width: 1280, height: 720 },
  open: true,
  cleanUp: () => rmSync(scratch, { recursive: true, force: true }),
});

async function openNewProject(page: Page) {
  await page.getByTestId('open-editor').click();
  await page.getByRole('button', { name: '+ New Project' }).click();
  await page.getByTestId('editor-workspace').waitFor();
}

type Box = { top: number; bottom: number };
/** Each track header's box, the part of the track area in sight, and the subtitle lane's box. */
const trackLayout = (page: Page) =>
  page.evaluate(() => {
    const box = (e: Element | null) => {
      const r = e?.getBoundingClientRect();
      return r ? { top: Math.round(r.top), bottom: Math.round(r.bottom) } : null;
    };
    const headers = [...document.querySelectorAll('[data-track]')];
    const body = headers[0]?.parentElement?.parentElement ?? null; // headers column, then the scrolled body
    return {
      tracks: headers.map((e) => ({ id: e.getAttribute('data-track'), ...box(e)! })),
      inSight: box(body)!,
      lane: box(document.querySelector('[data-testid="subtitle-lane"]')),
    };
  });

const overlaps = (a: Box, b: Box) => a.top < b.bottom && b.top < a.bottom;

describe('the timeline a new project opens with', () => {
  it('shows every track at 1280×720 without scrolling, and the subtitle lane takes none of their room', async () => {
    const { page } = studio.browser;
    await openNewProject(page);
    const check = async () => {
      const { tracks, inSight, lane } = await trackLayout(page);
      expect(tracks.map((t) => t.id)).toEqual(['V2', 'V1', 'A1', 'A2']);
      for (const track of tracks) {
        expect(track.top, `${track.id} starts in sight`).toBeGreaterThanOrEqual(inSight.top);
        expect(track.bottom, `${track.id} ends in sight`).toBeLessThanOrEqual(inSight.bottom);
        if (lane) expect(overlaps(track, lane), `the subtitle lane leaves ${track.id} alone`).toBe(false);
      }
      return lane;
    };
    expect(await check()).toBeNull();

    const srt = join(scratch, 'cues.srt');
    writeFileSync(srt, '1\n00:00:00,500 --> 00:00:02,000\nHello\n\n2\n00:00:03,000 --> 00:00:04,000\nAgain\n');
    await page.getByRole('tab', { name: 'Export' }).click();
    await page.getByTestId('srt-file').setInputFiles(srt);
    await page.getByTestId('subtitle-lane').waitFor();
    expect(await check()).not.toBeNull();
    await saveScreenshot(page, 'editor-layout-1280x720');
  });
});

/** A project made through the server, as a saved one is opened. */
async function saveProject(name: string, clips: object[], subtitles: object[] = [], subtitleStyle?: object) {
  const api = 'http://localhost:8000/api/fiskarel/projects';
  const headers = { ...CLIENT_HEADERS, 'Content-Type': 'application/json' };
  const { id } = (await (await fetch(api, { method: 'POST', headers, body: JSON.stringify({ name, data: null }) })).json()) as {
    id: string;
  };
  await fetch(`${api}/${id}`, { method: 'PUT', headers, body: JSON.stringify({ data: { clips, assets: [], subtitles, subtitleStyle } }) });
}

async function openProject(page: Page, name: string) {
  await page.getByTestId('open-editor').click();
  await page.getByRole('listitem', { name }).click();
  await page.getByTestId('editor-workspace').waitFor();
}

const videoClip = (id: string, startTime: number, duration: number, trimStart: number, speed = 1) => ({
  ...newClipValues(),
  id,
  assetId: null,
  sourcePath: '/outputs/sparse.mp4',
  type: 'video',
  trackIndex: 1,
  startTime,
  duration,
  trimStart,
  speed,
});

describe('playback', () => {
  it('keeps the shown frame in step with the source time under the playhead, across cuts, trims and speeds', async () => {
    const { page } = studio.browser;
    mkdirSync(join(studio.server.dataDir, 'outputs'), { recursive: true });
    // A single key frame: every seek decodes from the start of the file.
    makeVideo(join(studio.server.dataDir, 'outputs', 'sparse.mp4'), 12, { size: '1280x720', rate: 30, keyFrameEvery: 1000 });
    // A cut far into the source, then back near its start at 1.5x.
    const clips = [videoClip('a', 0, 2, 0), videoClip('b', 2, 2, 7), videoClip('c', 4, 2, 1, 1.5)];
    await saveProject('Steps', clips);
    await openProject(page, 'Steps');
    await page.getByTestId('viewer-video').waitFor({ state: 'attached' });

    // At every frame of the page: the playhead, and the source time of the last frame the
    // element in front presented (a held frame counts as long as it stays). The playhead is read
    // as the viewer writes it in that frame, after its clock's step: read before the step, it is
    // a frame old, and a frame on a busy machine lasts several of the film's.
    await page.evaluate(() => {
      const w = window as unknown as { samples: [number, number][] };
      w.samples = [];
      const slider = document.querySelector('[data-testid="viewer-scrub"]')!;
      const presented = new Map<HTMLVideoElement, number>();
      for (const video of document.querySelectorAll<HTMLVideoElement>('video[data-testid^="viewer-video"]')) {
        const watch = () =>
          video.requestVideoFrameCallback((_, frame) => {
            presented.set(video, frame.mediaTime);
            watch();
          });
        watch();
      }
      new MutationObserver(() => {
        const front = document.querySelector<HTMLVideoElement>('video[data-testid="viewer-video"]');
        const shown = front ? presented.get(front) : undefined;
        if (front && !front.paused && shown !== undefined) w.samples.push([Number(slider.getAttribute('aria-valuenow')), shown]);
      }).observe(slider, { attributes: true, attributeFilter: ['aria-valuenow'] });
    });
    await page.getByRole('button', { name: 'Play' }).click();
    await page.getByRole('button', { name: 'Play' }).waitFor(); // paused at the end
    const samples = await page.evaluate(() => (window as unknown as { samples: [number, number][] }).samples);

    const sourceAt = (p: number) => {
      const c = clips.find((x) => x.startTime <= p && p < x.startTime + x.duration)!;
      return c.trimStart + (p - c.startTime) * c.speed;
    };
    // Past the start, whose first frame waits for the element to begin.
    const off = samples.filter(([p]) => p > 0.2 && p < 6).map(([p, shown]) => ({ p, off: Math.abs(shown - sourceAt(p)) }));
    for (const [from, to] of [
      [0.2, 2],
      [2, 4],
      [4, 6],
    ])
      expect(off.filter(({ p }) => p >= from && p < to).length, `frames shown in ${from}-${to} s`).toBeGreaterThan(10);
    const sorted = off.map((o) => o.off).sort((x, y) => x - y);
    const frames = (share: number) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))] * 30;
    console.log(
      `playback: ${off.length} page frames; frames off: median ${frames(0.5).toFixed(2)}, 90% ${frames(0.9).toFixed(2)}, worst ${frames(1).toFixed(2)}`,
    );
    // Quiet, the median is half a frame and nine page frames in ten are within one. On a starved
    // machine a decoder that waited for a core shows some frames late, so the bounds leave room
    // for that; a viewer that holds a cut's frame and then trails (0.4 s, then 0.6 s behind)
    // stands at a median of 5 frames and 17 for nine in ten.
    expect(frames(0.9)).toBeLessThanOrEqual(6);
    expect(frames(0.5)).toBeLessThanOrEqual(2);
  });
});

type Found = { x: number; y: number; width: number; height: number };
/** The box of the pixels `pick` chooses, in fractions of the picture: centre and size. The
 * picture's outer pixels are left out: a box of a fraction of a pixel shows a dark seam there. */
function boxOf({ width, height, data }: Pixels, pick: (r: number, g: number, b: number) => boolean): Found {
  let [left, top, right, bottom] = [width, height, -1, -1];
  for (let y = 3; y < height - 3; y++)
    for (let x = 3; x < width - 3; x++) {
      const i = (y * width + x) * 4;
      if (!pick(data[i], data[i + 1], data[i + 2])) continue;
      [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y), Math.max(right, x), Math.max(bottom, y)];
    }
  expect(right, 'the text is drawn').toBeGreaterThan(left);
  return {
    x: (left + right + 1) / 2 / width,
    y: (top + bottom + 1) / 2 / height,
    width: (right - left + 1) / width,
    height: (bottom - top + 1) / height,
  };
}
const red = (r: number, g: number, b: number) => r > 160 && g < 100 && b < 100;
const shaded = (r: number, g: number, b: number) => r + g + b < 690;

describe('titles and subtitles in the viewer', () => {
  it("are the film's text scaled: the same size to the picture, the same lines, the same place", async () => {
    const { page } = studio.browser;
    const outputs = join(studio.server.dataDir, 'outputs');
    mkdirSync(outputs, { recursive: true });
    // Bright footage: a white picture under a red title and a white subtitle.
    writeFileSync(join(outputs, 'bright.png'), solidPng(640, 360, [255, 255, 255]));
    // The render takes media by the path the editor's list gives.
    const listed = (await (await fetch('http://localhost:8000/api/fiskarel/media', { headers: CLIENT_HEADERS })).json()) as {
      media: { name: string; path: string }[];
    };
    const path = listed.media.find((m) => m.name === 'bright.png')!.path;
    const still = {
      ...newClipValues(),
      id: 'still',
      assetId: null,
      sourcePath: path,
      type: 'image',
      trackIndex: 1,
      startTime: 0,
      duration: 3,
    };
    const title = {
      ...newClipValues(),
      id: 'title',
      assetId: null,
      sourcePath: '',
      type: 'text',
      trackIndex: 0,
      startTime: 0,
      duration: 3,
      textStyle: { ...defaultTitleStyle, text: 'Title Text', fontSize: 72, color: '#FF0000', positionY: 30, shadowBlur: 0 },
    };
    await saveProject('Scaled', [still, title], [{ id: 'sub-1', start: 0, end: 3, text: 'Readable words' }], {
      ...defaultSubtitleStyle,
      fontSize: 64,
    });
    await openProject(page, 'Scaled');
    await page.getByTestId('viewer-title').waitFor();
    await page.getByTestId('viewer-subtitle').waitFor();
    await page.getByTestId('viewer-image').evaluate((img: HTMLImageElement) => img.decode());
    const viewer = decodePng(await page.getByTestId('viewer-frame').screenshot());
    await saveScreenshot(page, 'editor-viewer-text');

    await page.getByRole('tab', { name: 'Export' }).click();
    await page.getByRole('button', { name: 'Start Export' }).click();
    await page.getByText('Export complete!').waitFor({ timeout: RENDER_MS });
    const film = readdirSync(outputs).find((name) => name.startsWith('Scaled') && name.endsWith('.mp4'))!;
    const frame = execFileSync('ffmpeg', [
      '-hide_banner',
      '-loglevel',
      'error',
      '-ss',
      '1',
      '-i',
      join(outputs, film),
      '-frames:v',
      '1',
      '-vf',
      'scale=960:540',
      '-f',
      'image2pipe',
      '-vcodec',
      'png',
      '-',
    ]);
    const drawn = decodePng(frame);

    // The title alone is red; under the middle, the subtitle's outline and shadow are all that is not white.
    const lower = (p: Pixels): Pixels => ({ ...p, height: p.height / 2, data: p.data.subarray((p.height / 2) * p.width * 4) });
    const seen = { title: boxOf(viewer, red), subtitle: boxOf(lower(viewer), shaded) };
    const made = { title: boxOf(drawn, red), subtitle: boxOf(lower(drawn), shaded) };
    console.log(`viewer ${viewer.width}x${viewer.height} ${JSON.stringify(seen)}; film ${JSON.stringify(made)}`);
    for (const what of ['title', 'subtitle'] as const) {
      expect(Math.abs(seen[what].x - made[what].x), `the ${what} stands across where the film has it`).toBeLessThan(0.03);
      expect(Math.abs(seen[what].y - made[what].y), `the ${what} stands as high as the film has it`).toBeLessThan(0.03);
      // One line each, of the film's height to the picture's; widths differ by the font (DejaVu in the film).
      expect(seen[what].height / made[what].height, `the ${what}'s height to the picture's`).toBeGreaterThan(0.85);
      expect(seen[what].height / made[what].height, `the ${what}'s height to the picture's`).toBeLessThan(1.18);
      expect(seen[what].width / made[what].width, `the ${what}'s width to the picture's`).toBeGreaterThan(0.7);
      expect(seen[what].width / made[what].width, `the ${what}'s width to the picture's`).toBeLessThan(1.3);
    }
  });
  it("a Lower Third's box in the film is the viewer's: its height, its place, its shade", async () => {
    const { page } = studio.browser;
    const outputs = join(studio.server.dataDir, 'outputs');
    mkdirSync(outputs, { recursive: true });
    writeFileSync(join(outputs, 'plain.png'), solidPng(640, 360, [255, 255, 255]));
    const listed = (await (await fetch('http://localhost:8000/api/fiskarel/media', { headers: CLIENT_HEADERS })).json()) as {
      media: { name: string; path: string }[];
    };
    const path = listed.media.find((m) => m.name === 'plain.png')!.path;
    const place = { ...newClipValues(), assetId: null, startTime: 0, duration: 3 };
    const still = { ...place, id: 'plain', sourcePath: path, type: 'image', trackIndex: 1 };
    const lower = titlePresets.find((p) => p.id === 'lower-third')!;
    const title = {
      ...place,
      id: 'lower',
      sourcePath: '',
      type: 'text',
      trackIndex: 0,
      textStyle: { ...defaultTitleStyle, ...lower.style },
    };
    await saveProject('Lower', [still, title]);
    await openProject(page, 'Lower');
    await page.getByTestId('viewer-title').waitFor();
    await page.getByTestId('viewer-image').evaluate((img: HTMLImageElement) => img.decode());
    const viewer = decodePng(await page.getByTestId('viewer-frame').screenshot());
    await saveScreenshot(page, 'editor-viewer-lower-third');

    await page.getByRole('tab', { name: 'Export' }).click();
    await page.getByRole('button', { name: 'Start Export' }).click();
    await page.getByText('Export complete!').waitFor({ timeout: RENDER_MS });
    const film = readdirSync(outputs).find((name) => name.startsWith('Lower') && name.endsWith('.mp4'))!;
    const frame = execFileSync('ffmpeg', [
      ...['-hide_banner', '-loglevel', 'error', '-ss', '1', '-i', join(outputs, film)],
      ...['-frames:v', '1', '-vf', 'scale=960:540', '-f', 'image2pipe', '-vcodec', 'png', '-'],
    ]);
    const drawn = decodePng(frame);

    // 70 % black over white; the white letters stand inside the box.
    const boxed = (r: number, g: number, b: number) => r < 110 && g < 110 && b < 110;
    const [seen, made] = [boxOf(viewer, boxed), boxOf(drawn, boxed)];
    console.log(`lower third: viewer ${JSON.stringify(seen)}; film ${JSON.stringify(made)}`);
    // One line at 1.2 times 32 px and 12 px of padding above and below, of a 1080-line picture.
    expect(Math.abs(seen.height - (1.2 * 32 + 24) / 1080), "the viewer's box").toBeLessThan(0.01);
    expect(Math.abs(seen.height - made.height), 'the height to the picture').toBeLessThan(0.01);
    expect(Math.abs(seen.y - made.y), 'as high').toBeLessThan(0.01);
    expect(Math.abs(seen.x - made.x), 'across the same place').toBeLessThan(0.02);
    // The width follows the words, whose font differs (DejaVu in the film).
    expect(seen.width / made.width).toBeGreaterThan(0.75);
    expect(seen.width / made.width).toBeLessThan(1.33);
  });
});
