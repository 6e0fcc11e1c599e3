// The repo's pelmar on a port of its own choosing (never the shared 8000) with a temporary
// data folder, for node-environment tests that send the page's real requests to it.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { SERVER_ORIGIN } from '../shell/api/config';
import { SERVER_START_MS, SERVER_STOP_MS } from './deadlines';

const REPO_ROOT = resolve(import.meta.dirname, '..', '..');
const LISTENING = /pelmar listening on (http:\/\/127\.0\.0\.1:\d+)/;

export interface LivePelmar {
  origin: string;
  dataDir: string;
  /** fetch with the page's server origin turned into this server's. */
  fetch: typeof fetch;
  stop(): Promise<void>;
}

export interface LivePelmarOptions {
  /** Prepares the data folder before the server starts. */
  seed?: (dataDir: string) => void;
  stepSeconds?: number;
}

export async function startLivePelmar(options: LivePelmarOptions = {}): Promise<LivePelmar> {
  const dataDir = mkdtempSync(join(tmpdir(), 'pelmar-contract-'));
  options.seed?.(dataDir);
  const child = spawn(process.env.PYTHON ?? 'python3', ['-m', 'pelmar.server', '--port', '0', '--data-dir', dataDir], {
    cwd: REPO_ROOT,
    env: {
      ...process.env,
      PELMAR_WARMUP_SECONDS: '0',
      PELMAR_STEP_SECONDS: String(options.stepSeconds ?? 0.05),
      // Node's fetch reuses an idle connection and, unlike a browser, doesn't retry when the
      // server has just cut it off; on a busy machine that race ends an upload with EPIPE.
      PELMAR_HEAD_SECONDS: '120',
    },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let log = '';
  const origin = await new Promise<string>((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`pelmar did not start within ${SERVER_START_MS} ms:\n${log}`)), SERVER_START_MS);
    child.stderr!.on('data', (chunk) => {
      log += String(chunk);
      const found = LISTENING.exec(log);
      if (found) {
        clearTimeout(timer);
        done(found[1]);
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`pelmar exited with ${code}:\n${log}`));
    });
  });
  const realFetch = globalThis.fetch;
  return {
    origin,
    dataDir,
    fetch: (input, init) => realFetch(String(input).replace(SERVER_ORIGIN, origin), init),
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        const exited = new Promise((done) => child.once('exit', done));
        child.kill('SIGTERM');
        const slow = setTimeout(() => child.kill('SIGKILL'), SERVER_STOP_MS);
        await exited;
        clearTimeout(slow);
      }
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
