// The life cycle most browser tests share: one stand-in server per file, a fresh browser
// profile per test (so no storage, cookies or open page leaks from one test to the next),
// optionally opened past the landing page, and everything stopped even when a test fails.
import { afterAll, afterEach, beforeAll, beforeEach } from 'vitest';
import { launchBrowser, openStudio, startPelmar, type Browser, type Pelmar, type PelmarOptions } from './harness';

export interface StudioLifecycleOptions {
  /** Server options, or a function run once before the server starts (to seed its data folder). */
  pelmar?: PelmarOptions | (() => PelmarOptions | Promise<PelmarOptions>);
  viewport?: { width: number; height: number };
  /** Chromium flags beyond the usual ones. */
  browserArgs?: readonly string[];
  /** Open the studio past the splash and landing before each test. */
  open?: boolean;
  /** Runs after the server has stopped, for the file's own scratch folders. */
  cleanUp?: () => void;
}

export interface StudioLifecycle {
  readonly server: Pelmar;
  readonly browser: Browser;
  /**
   * Stops the server, runs `whileDown`, and starts it again on the same data folder; the
   * page stays open throughout.
   */
  restartServer(options?: Omit<PelmarOptions, 'dataDir'>, whileDown?: () => Promise<unknown>): Promise<void>;
}

export function studioLifecycle({
  pelmar = {},
  viewport,
  browserArgs,
  open = false,
  cleanUp,
}: StudioLifecycleOptions = {}): StudioLifecycle {
  let server: Pelmar | undefined;
  let browser: Browser | undefined;
  const required = <T>(value: T | undefined, what: string): T => {
    if (value === undefined) throw new Error(`${what} is only there while a test runs`);
    return value;
  };

  beforeAll(async () => {
    server = await startPelmar(typeof pelmar === 'function' ? await pelmar() : pelmar);
  });
  afterAll(async () => {
    await server?.stop();
    cleanUp?.();
  });
  beforeEach(async () => {
    browser = await launchBrowser(viewport, browserArgs);
    if (open) await openStudio(browser.page);
  });
  afterEach(async () => {
    await browser?.close();
    browser = undefined;
  });

  return {
    get server() {
      return required(server, 'The server');
    },
    get browser() {
      return required(browser, 'The browser');
    },
    async restartServer(options = {}, whileDown = async () => undefined) {
      const dataDir = required(server, 'The server').dataDir;
      await server!.stop();
      await whileDown();
      server = await startPelmar({ ...options, dataDir });
    },
  };
}
