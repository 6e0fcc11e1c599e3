// A file that is no picture, given where the studio takes a picture, is refused as it is
// given, in the server's words and naming the file, and what the user typed stays.
import { describe, expect, it } from 'vitest';
import { saveScreenshot } from './harness';
import { studioLifecycle } from './studioLifecycle';

const studio = studioLifecycle({ pelmar: { stepSeconds: 0.05, warmupSeconds: 0 }, viewport: { width: 1280, height: 720 }, open: true });

const NOTES = { name: 'notes.png', mimeType: 'image/png', buffer: Buffer.from('shopping: bread, milk, eggs\n') };
const REFUSAL = 'notes.png is not a picture the studio reads: PNG, JPEG, GIF or WebP';

describe('a file that is no picture', () => {
  it('is refused as a Retouch reference at once, and the instruction stays', async () => {
    const { page } = studio.browser;
    await page.locator('button[data-mode="brisquel"]').first().click();
    const field = page.getByTestId('retouch-instruction');
    await field.fill('the jacket from image 1');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByTitle('Add or drop reference image').click()]);
    await chooser.setFiles(NOTES);
    await page.getByText(REFUSAL, { exact: true }).waitFor();
    await saveScreenshot(page, 'refused-reference');
    expect(await page.getByAltText('Reference 1').count()).toBe(0);
    expect(await field.inputValue()).toBe('the jacket from image 1');
  });

  it('is refused as a character photo as it is chosen, and the form stays as filled', async () => {
    const { page } = studio.browser;
    const uploads: string[] = [];
    page.on('request', (r) => r.method() === 'POST' && uploads.push(new URL(r.url()).pathname));
    await page.locator('button[data-mode="characters"]').first().click();
    await page.getByRole('button', { name: '+ New Character' }).click();
    await page.getByLabel('Name').fill('Mira');
    await page.getByLabel('Photo').setInputFiles(NOTES);
    await page.getByRole('alert').filter({ hasText: REFUSAL }).waitFor();
    await saveScreenshot(page, 'refused-character-photo');
    expect(await page.getByRole('img', { name: 'Photo' }).count()).toBe(0);
    expect(await page.getByLabel('Name').inputValue()).toBe('Mira');
    expect(uploads.filter((p) => p.includes('/characters'))).toEqual([]);
  });
});
