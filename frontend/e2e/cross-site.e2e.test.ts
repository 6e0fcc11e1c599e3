import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CLIENT_HEADERS } from '../shell/api/config';
import { launchBrowser, ORIGIN, startPelmar, type Browser, type Pelmar } from './harness';

// A page of another site (127.0.0.1 is not the site of localhost) that plants pictures
// pointing at the studio's server, as any web page the user visits could; and the same page
// served from another port of localhost (the same site as the studio).
let server: Pelmar;
let browser: Browser;
let foreign: Server;
let foreignOrigin: string;
let sameSiteOrigin: string;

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
  const port = (foreign.address() as AddressInfo).port;
  foreignOrigin = `http://127.0.0.1:${port}`;
  sameSiteOrigin = `http://localhost:${port}`;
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

  it('are refused from another port of localhost: a tag lacks the header, a fetch with it fails its pre-flight', async () => {
    const { page } = browser;
    const before = server.log.join('').length;
    await page.goto(`${sameSiteOrigin}/`);
    await page.waitForFunction(() => [...document.images].every((img) => img.complete));
    expect(await page.$eval('#thumbnail', (img) => (img as HTMLImageElement).naturalWidth)).toBeGreaterThan(0);
    const fetched = await page.evaluate(
      async ({ url, headers }) => {
        try {
          return `answered ${(await fetch(url, { headers })).status}`;
        } catch {
          return 'refused';
        }
      },
      { url: `${ORIGIN}/api/settings/pick-folder`, headers: CLIENT_HEADERS },
    );
    expect(fetched).toBe('refused');
    // The server writes a request's line once it has answered it: the last may come late.
    const log = () => server.log.join('').slice(before);
    const logged = (line: RegExp, what: string) => expect.poll(log, { message: `the server has logged ${what}` }).toMatch(line);
    await logged(/"GET \/api\/settings\/pick-folder" 403 /, "the chooser's refused GET");
    await logged(/"GET \/api\/harnoval\/voice\/speakers" 403 /, "the voice presets' refused GET");
    // The pre-flight is refused by the origin rule; the chooser's GET never follows it.
    await logged(/"OPTIONS \/api\/settings\/pick-folder" 403 /, 'the refused pre-flight');
    expect(log().match(/"GET \/api\/settings\/pick-folder"/g)).toHaveLength(1);
  });
});
