import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, ORIGIN, startPelmar, type Browser, type Pelmar } from './harness';

// A page of another site (127.0.0.1 is not the site of localhost) that plants pictures
// pointing at the studio's server, as any web page the user visits could.
let server: Pelmar;
let browser: Browser;
let foreign: Server;
let foreignOrigin: string;

function plantedPage(sources: Record<string, string>): string {
  const images = Object.entries(sources).map(([id, src]) => `<img id="${id}" src="${src}">`);
  return `<!doctype html><title>elsewhere</title>${images.join('')}`;
}

beforeAll(async () => {
  server = await startPelmar();
  const search = (await (await fetch(`${ORIGIN}/api/civitai/search?q=`)).json()) as { results: { thumbnail_url: string }[] };
  const page = plantedPage({
    chooser: `${ORIGIN}/api/settings/pick-folder`,
    voices: `${ORIGIN}/api/harnoval/voice/speakers`,
    thumbnail: `${ORIGIN}${search.results[0].thumbnail_url}`,
  });
  foreign = createServer((_, res) => res.writeHead(200, { 'Content-Type': 'text/html' }).end(page));
  await new Promise<void>((done) => foreign.listen(0, '127.0.0.1', done));
  foreignOrigin = `http://127.0.0.1:${(foreign.address() as AddressInfo).port}`;
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await new Promise((done) => foreign?.close(done));
  await server?.stop();
});

describe('requests that pages of other sites make', () => {
  it('are refused where they would start something, while pictures still show', async () => {
    const { page } = browser;
    await page.goto(`${foreignOrigin}/`);
    await page.waitForFunction(() => [...document.images].every((img) => img.complete));

    expect(await page.$eval('#thumbnail', (img) => (img as HTMLImageElement).naturalWidth)).toBeGreaterThan(0);
    // The browser hides refused answers from the page; the server's request log shows them.
    const log = server.log.join('');
    expect(log).toMatch(/"GET \/api\/settings\/pick-folder" 403 /);
    expect(log).toMatch(/"GET \/api\/harnoval\/voice\/speakers" 403 /);
    expect(log).toContain('refused GET /api/settings/pick-folder: 403 Cross-site request refused');
  });
});
