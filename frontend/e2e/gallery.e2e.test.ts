// The gallery in Chromium against the real stand-in, over a seeded library of mixed outputs.
import { existsSync, mkdtempSync, unlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { seedOutputs, type SeedRecord } from './fixtureFiles';
import { saveScreenshot, toast } from './harness';
import { studioLifecycle } from './studioLifecycle';

// 60 outputs, newest first: pictures, videos and sounds in turn, so a page of 50 leaves 10.
const kinds = [
  { type: 'image', ext: 'png', mode: 'image' },
  { type: 'video', ext: 'mp4', mode: 'video' },
  { type: 'audio', ext: 'wav', mode: 'harnoval' },
  { type: 'image', ext: 'png', mode: 'brisquel' },
] as const;
const library: SeedRecord[] = Array.from({ length: 60 }, (_, i) => {
  const k = kinds[i % kinds.length];
  return {
    filename: `g${String(i).padStart(2, '0')}.${k.ext}`,
    type: k.type,
    mode: k.mode,
    model: k.type === 'image' ? (i % 8 === 0 ? 'klein-9b' : 'z-image') : k.type === 'video' ? 'ltx-video-2.3' : undefined,
    style: i % 5 === 0 ? 'noir' : undefined,
    prompt: `seeded ${k.type} ${i}`,
  };
});

let dataDir: string;

const studio = studioLifecycle({
  pelmar: () => {
    dataDir = mkdtempSync(join(tmpdir(), 'pelmar-gallery-e2e-'));
    seedOutputs(dataDir, library);
    return { dataDir, warmupSeconds: 0 };
  },
  open: true,
});
beforeEach(async () => {
  await openGallery();
});

async function openGallery() {
  const { page } = studio.browser;
  await page.getByRole('button', { name: 'Gallery', exact: true }).first().click();
  await page.getByTestId('gallery-view').waitFor();
}
const tiles = () => studio.browser.page.getByTestId('gallery-view').locator('[data-filename]');
/** The tiles the grid holds, drawn or not: the grid draws only what is on screen, so it is scrolled through, then put back. */
const loadedTiles = () =>
  studio.browser.page.getByTestId('gallery-view').evaluate(async (grid) => {
    const frames = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    const start = grid.scrollTop;
    const names = new Set<string>();
    for (let top = 0; ; top += grid.clientHeight / 2) {
      grid.scrollTop = top;
      await frames();
      grid.querySelectorAll('[data-filename]').forEach((el) => names.add(el.getAttribute('data-filename')!));
      if (top >= grid.scrollHeight - grid.clientHeight) break;
    }
    grid.scrollTop = start;
    await frames();
    return names.size;
  });
const countText = () => studio.browser.page.getByTestId('gallery-count').textContent();
const tile = (name: string) => studio.browser.page.locator(`[data-filename="${name}"]`).first();
const serverNames = async () =>
  ((await (await fetch('http://127.0.0.1:8000/api/outputs')).json()) as { outputs: { filename: string }[] }).outputs.map((o) => o.filename);

describe('gallery in Chromium', () => {
  it('pages, filters and opens the detail', async () => {
    const { page } = studio.browser;
    await expect.poll(countText, { message: 'the count names every seeded output' }).toBe(`${library.length} items`);
    expect(await loadedTiles()).toBe(50);
    // A video tile shows its frame as a still picture; the video comes only under the pointer.
    await expect
      .poll(
        () =>
          tile('g01.mp4')
            .locator('img')
            .evaluate((img: HTMLImageElement) => img.naturalWidth)
            .catch(() => 0),
        { message: 'the video tile shows its still frame' },
      )
      .toBeGreaterThan(0);
    expect(await tile('g01.mp4').locator('video').count()).toBe(0);
    await tile('g01.mp4').hover();
    expect(await tile('g01.mp4').locator('video').getAttribute('src')).toMatch(/\/api\/outputs\/g01\.mp4#t=0\.5$/);
    await page.mouse.move(0, 0);
    await tile('g02.wav').getByText('audio').waitFor();
    await expect
      .poll(
        () =>
          tile('g00.png')
            .locator('img')
            .evaluate((img: HTMLImageElement) => img.naturalWidth),
        { message: 'the picture tile has loaded its 32 px picture' },
      )
      .toBe(32);
    await saveScreenshot(page, 'gallery-grid');

    await page.getByRole('button', { name: 'Load More' }).click();
    await expect.poll(loadedTiles, { message: 'Load More has brought all 60 tiles' }).toBe(60);
    expect(await page.getByRole('button', { name: 'Load More' }).count()).toBe(0);

    await page.getByRole('combobox', { name: 'Type' }).selectOption('video');
    await expect.poll(countText, { message: 'the Type filter leaves the 15 videos' }).toBe('15 items');
    await page.getByRole('combobox', { name: 'Type' }).selectOption('all');
    expect(await loadedTiles()).toBe(50);
    await page.getByRole('combobox', { name: 'Category' }).selectOption('brisquel');
    await expect.poll(countText, { message: 'the Category filter leaves its 15 outputs' }).toBe('15 items');
    await page.getByRole('combobox', { name: 'Model' }).selectOption('klein-9b');
    await expect.poll(countText, { message: 'the Model filter leaves nothing' }).toBe('0 items');
    await page.getByText('No outputs match your filters.').waitFor();
    await page.getByRole('combobox', { name: 'Category' }).selectOption('all');
    await expect.poll(countText, { message: 'the Model filter alone leaves 8 outputs' }).toBe('8 items');
    await page.getByRole('combobox', { name: 'Model' }).selectOption('all');
    await page.getByRole('combobox', { name: 'Style' }).selectOption('noir');
    await expect.poll(countText, { message: 'the Style filter leaves 12 outputs' }).toBe('12 items');
    await page.getByRole('combobox', { name: 'Style' }).selectOption('all');

    await tile('g04.png').click();
    const detail = page.getByTestId('gallery-detail');
    await detail.waitFor();
    expect(await detail.getAttribute('data-filename')).toBe('g04.png');
    await detail.getByText('Image Gen').waitFor();
    await detail.getByText('Z-Image Turbo').waitFor();
    await detail.getByText('seeded image 4').waitFor();
    await page.keyboard.press('ArrowRight');
    await expect
      .poll(() => detail.getAttribute('data-filename'), { message: 'the arrow key has moved the detail to g05.mp4' })
      .toBe('g05.mp4');
    await detail.locator('video').waitFor();
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await expect
      .poll(() => detail.getAttribute('data-filename'), { message: 'two arrow keys back have moved the detail to g03.png' })
      .toBe('g03.png');
    await detail.getByText('Retouch').waitFor();
    await saveScreenshot(page, 'gallery-detail');
    await page.keyboard.press('Escape');
    await page.getByTestId('gallery-view').waitFor();
    expect(await loadedTiles()).toBe(50);
  });

  it('comes back from the detail to the same place in the grid', async () => {
    const { page } = studio.browser;
    await page.getByRole('button', { name: 'Load More' }).click();
    await expect.poll(loadedTiles, { message: 'Load More has brought all 60 tiles' }).toBe(60);
    const grid = page.getByTestId('gallery-view');
    await grid.evaluate((el) => el.scrollTo(0, el.scrollHeight));
    await tile('g57.mp4').scrollIntoViewIfNeeded();
    const scrolled = await grid.evaluate((el) => el.scrollTop);
    expect(scrolled).toBeGreaterThan(100);
    await tile('g57.mp4').click();
    await page.getByText('Back to Gallery').click();
    await tile('g57.mp4').waitFor();
    expect(await page.getByTestId('gallery-view').evaluate((el) => el.scrollTop)).toBe(scrolled);
    expect(await loadedTiles()).toBe(60);
  });

  it('keeps favourites across a reload', async () => {
    const { page } = studio.browser;
    await tile('g07.png').hover();
    await tile('g07.png').getByRole('button', { name: 'Add to favorites' }).click();
    await tile('g09.mp4').hover();
    await tile('g09.mp4').getByRole('button', { name: 'Add to favorites' }).click();
    expect(await page.getByTestId('gallery-detail').count()).toBe(0);
    await page.getByRole('button', { name: 'Favorites', exact: true }).click();
    await expect.poll(countText, { message: 'the favorites show the two picked outputs' }).toBe('2 items');

    await page.reload();
    await page.locator('header h1').waitFor();
    await openGallery();
    await page.getByRole('button', { name: 'Favorites', exact: true }).click();
    await expect.poll(countText, { message: 'the favorites are still two after a reload' }).toBe('2 items');
    expect(await tiles().evaluateAll((els) => els.map((e) => e.getAttribute('data-filename')))).toEqual(['g07.png', 'g09.mp4']);
    await tile('g07.png').getByRole('button', { name: 'Remove from favorites' }).click();
    await expect.poll(countText, { message: 'one favorite is left' }).toBe('1 item');
  });

  it('downloads from the detail under the file name', async () => {
    const { page } = studio.browser;
    await tile('g02.wav').click();
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByTestId('gallery-detail').getByRole('link', { name: 'Download' }).click(),
    ]);
    expect(download.suggestedFilename()).toBe('g02.wav');
  });

  it('moves an output to the trash only after confirmation', async () => {
    const { page } = studio.browser;
    const before = await countText();
    await tile('g10.wav').click();
    const detail = page.getByTestId('gallery-detail');
    await detail.getByRole('button', { name: 'Delete' }).click();
    await page.getByText('Move to Trash?').waitFor();
    await page.getByRole('button', { name: 'Cancel' }).click();
    expect(await page.getByText('Move to Trash?').count()).toBe(0);
    expect(await serverNames()).toContain('g10.wav');

    await detail.getByRole('button', { name: 'Delete' }).click();
    await page.getByRole('button', { name: 'Move to Trash' }).click();
    await page.getByTestId('gallery-view').waitFor();
    expect(await countText()).not.toBe(before);
    expect(await tile('g10.wav').count()).toBe(0);
    expect(await serverNames()).not.toContain('g10.wav');
    const trash = join(studio.server.dataDir, 'xdg', 'Trash');
    expect(existsSync(join(trash, 'files', 'g10.wav'))).toBe(true);
    expect(existsSync(join(trash, 'info', 'g10.wav.trashinfo'))).toBe(true);
  });

  it('says so when the deletion fails, and keeps the output open', async () => {
    const { page } = studio.browser;
    await tile('g11.png').click();
    // The file goes behind the studio's back, so the server refuses the deletion.
    const path = join(studio.server.dataDir, 'outputs', 'g11.png');
    unlinkSync(path);
    expect(existsSync(path)).toBe(false);
    await page.getByTestId('gallery-detail').getByRole('button', { name: 'Delete' }).click();
    await page.getByRole('button', { name: 'Move to Trash' }).click();
    await toast(page, 'Output not found').waitFor();
    expect(await page.getByText('Move to Trash?').count()).toBe(0);
    expect(await page.getByTestId('gallery-detail').getAttribute('data-filename')).toBe('g11.png');
  });
});
