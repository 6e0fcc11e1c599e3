// Small pages built from e2e/fixtures/<name>, for parts of the page that the studio build
// does not open yet; served from a free loopback port, next to the stand-in on port 8000.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import react from '@vitejs/plugin-react';
import { build } from 'vite';

const TYPES: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

export interface FixturePage {
  /** The page's origin, without a trailing slash. */
  origin: string;
  close(): Promise<void>;
}

export async function serveFixturePage(name: string): Promise<FixturePage> {
  const dir = mkdtempSync(join(tmpdir(), `${name}-fixture-`));
  await build({
    configFile: false,
    logLevel: 'error',
    root: join(import.meta.dirname, 'fixtures', name),
    base: './',
    plugins: [react()],
    build: { outDir: dir, emptyOutDir: true },
  });
  const server = createServer((req, res) => {
    const path = new URL(req.url ?? '/', 'http://x').pathname;
    const file = join(dir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(dir)) return void res.writeHead(403).end();
    let body: Buffer;
    try {
      body = readFileSync(file);
    } catch {
      return void res.writeHead(404).end();
    }
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(body);
  });
  await new Promise<void>((ready) => server.listen(0, '127.0.0.1', ready));
  return {
    origin: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    async close() {
      await new Promise((done) => server.close(done));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
