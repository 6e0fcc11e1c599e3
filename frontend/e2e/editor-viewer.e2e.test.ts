// The editor's viewer and timeline at a small window: the layout a new project opens with.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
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
