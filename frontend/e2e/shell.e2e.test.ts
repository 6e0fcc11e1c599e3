import { describe, expect, it } from 'vitest';
import { openStudio, ORIGIN, saveScreenshot, submitImageJob, toast } from './harness';
import { studioLifecycle } from './studioLifecycle';

const studio = studioLifecycle({ pelmar: { warmupSeconds: 0.5 } });

const RAIL_LABELS = [
  ['image', 'Imagine', 'Imagine'],
  ['video', 'Animate', 'Animate'],
  ['velunt', 'Retexture', 'Retexture'],
  ['brisquel', 'Retouch', 'Retouch'],
  ['harnoval', 'Sound', 'Sound Studio'],
  ['quimbel', 'Enhance', 'Enhance'],
  ['orbek', 'Storyboard', 'Storyboard'],
  ['styles', 'Styles', 'Styles'],
  ['characters', 'Characters', 'Characters'],
  ['gallery', 'Gallery', 'Gallery'],
] as const;

describe('studio shell in Chromium', () => {
  it('starts at the splash, then shows the landing page, then the studio', async () => {
    const { page } = studio.browser;
    // The splash may be gone before a poll would see it (the server is soon ready): the page
    // notes it as it appears.
    await page.addInitScript(() => {
      new MutationObserver((_, observer) => {
        if (!document.querySelector('[data-testid="splash"]')) return;
        document.documentElement.dataset.sawSplash = 'true';
        observer.disconnect();
      }).observe(document, { childList: true, subtree: true });
    });
    await page.goto(`${ORIGIN}/`);
    expect(await page.title()).toBe('Ostrelo');
    await page.getByTestId('landing').waitFor({ state: 'visible' });
    expect(await page.evaluate(() => document.documentElement.dataset.sawSplash)).toBe('true');
    await page.getByText('What would you like to create today?').waitFor();
    await page.getByTestId('splash').waitFor({ state: 'detached' });
    await page.evaluate(() => document.fonts.ready);
    await saveScreenshot(page, 'landing');
    await page.locator('[data-testid="landing"] button[data-mode="image"]').click();
    await page.getByTestId('landing').waitFor({ state: 'detached' });
    await expect.poll(() => page.locator('header h1').textContent(), { message: 'the header names Imagine' }).toBe('Imagine');
    const background = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
    expect(background).toBe('rgb(15, 15, 15)');
    await saveScreenshot(page, 'shell');
    // A dismissed landing stays hidden on reload in the same window.
    await page.reload();
    // The shell shows only once the server is ready and no landing covers it.
    await page.locator('header h1').waitFor({ state: 'visible' });
    expect(await page.getByTestId('landing').count()).toBe(0);
  });

  it('selects every rail mode', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    for (const [mode, label, title] of RAIL_LABELS) {
      await page.getByRole('button', { name: label, exact: true }).first().click();
      await expect
        .poll(() => page.locator('[data-mode][data-category]').getAttribute('data-mode'), { message: 'the shell shows the chosen mode' })
        .toBe(mode);
      expect(await page.locator('header h1').textContent()).toBe(title);
    }
  });

  it('shows a submitted job moving through its statuses live', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    const seen = new Set<string>();
    await page.exposeFunction('reportStatus', (status: string) => seen.add(status));
    await page.evaluate(() => {
      const source = new EventSource('/api/events');
      source.onmessage = (event) => {
        const message = JSON.parse(event.data) as { type: string; data: { status?: string } };
        if (message.type === 'item_updated' && message.data.status)
          (window as unknown as { reportStatus(s: string): void }).reportStatus(message.data.status);
      };
    });
    await submitImageJob(page, 'a lighthouse at dusk');
    await page.getByTestId('status-count').filter({ hasText: '/ ' }).waitFor();
    await toast(page, 'Image generation complete').waitFor();
    expect(seen.has('image_generating')).toBe(true);
    expect(await page.getByTestId('status-count').textContent()).toBe('');
    await page.getByRole('button', { name: 'Generations' }).click();
    await page.getByTestId('generations-list').getByText('a lighthouse at dusk').waitFor();
  });

  it('a failed job shows its wording in a toast; a memory failure opens the alert', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    await submitImageJob(page, 'cat [[fail:Model weights not found]]');
    await toast(page, 'Required model not found — check model setup').waitFor();
    await submitImageJob(page, 'dog [[oom]]');
    const alert = page.getByRole('alertdialog', { name: 'GPU Memory Full' });
    await alert.waitFor();
    // the failure's toast has its own Dismiss; this one is the alert's
    await alert.getByRole('button', { name: 'Dismiss' }).click();
    await page.getByText('GPU Memory Full').waitFor({ state: 'detached' });
  });

  it('switches theme and language from stored settings, and follows the system theme live', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    await page.evaluate(() => {
      localStorage.setItem('pelmar.theme', '"light"');
      localStorage.setItem('pelmar.language', '"de"');
    });
    await page.reload();
    await page.getByRole('button', { name: 'Erstellen', exact: true }).first().waitFor();
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe('light');
    const panel = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(panel).toBe('rgb(245, 243, 238)');
    await page.getByTestId('splash').waitFor({ state: 'detached' });
    await saveScreenshot(page, 'shell-light-de');
    await page.evaluate(() => localStorage.setItem('pelmar.theme', '"system"'));
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.reload();
    await page.locator('header h1').waitFor();
    await expect
      .poll(() => page.evaluate(() => document.documentElement.dataset.theme ?? 'dark'), { message: 'the stored dark theme is applied' })
      .toBe('dark');
    await page.emulateMedia({ colorScheme: 'light' });
    await expect
      .poll(() => page.evaluate(() => document.documentElement.dataset.theme ?? 'dark'), {
        message: 'the page follows the system theme to light',
      })
      .toBe('light');
  });

  it('sizes follow the window: composer width tokens and the 960 px floor', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    const token = () => page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--composer-width').trim());
    const rootWidth = () => page.evaluate(() => document.getElementById('root')!.getBoundingClientRect().width);
    await page.setViewportSize({ width: 1000, height: 800 });
    expect(await token()).toBe('300px');
    await page.setViewportSize({ width: 1400, height: 800 });
    expect(await token()).toBe('420px');
    await page.setViewportSize({ width: 1800, height: 900 });
    expect(await token()).toBe('480px');
    await page.setViewportSize({ width: 800, height: 700 });
    expect(await rootWidth()).toBe(960);
    expect(await page.evaluate(() => document.scrollingElement!.scrollTop + window.scrollY)).toBe(0);
  });

  it('reconnects the event stream after the server restarts', async () => {
    const { page } = studio.browser;
    await openStudio(page);
    await studio.restartServer({ warmupSeconds: 0 }, () => toast(page, 'Connection lost, reconnecting...').waitFor());
    await toast(page, 'Reconnected').waitFor();
    await submitImageJob(page, 'after the restart');
    await toast(page, 'Image generation complete').waitFor();
  });
});
