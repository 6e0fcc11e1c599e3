// The deadlines every suite waits with, in one place. They are sized for a loaded two-core
// machine (the server's upload and probe alone take ~4 s there, a Python start several), so
// that a wait fails only when its condition never comes, not when the machine is busy. A wait
// that holds passes as soon as its condition does: a long deadline costs nothing then.

/** The stand-in server, from spawn to answering. */
export const SERVER_START_MS = 60_000;

/** A server's orderly stop, before it is killed. */
export const SERVER_STOP_MS = 10_000;

/** Chromium's start with a fresh profile. */
export const BROWSER_LAUNCH_MS = 60_000;

/** `expect.poll`, and every Playwright action or wait that names no deadline of its own. */
export const CONDITION_MS = 60_000;

/** How often `expect.poll` looks again. */
export const POLL_INTERVAL_MS = 100;

/** A job of the stand-in (its steps are shortened in tests) from queued to finished. */
export const JOB_MS = 90_000;

/** An export of the editor: ffmpeg encodes every frame, on a loaded two-core machine several
 * times slower than the film runs (a ProRes film most of all). */
export const RENDER_MS = 240_000;

/** A hook: a server start plus its seeding, or a browser start plus opening the studio. */
export const HOOK_MS = SERVER_START_MS + BROWSER_LAUNCH_MS;

/** One browser test: several conditions in a row, each of which may take long under load. */
export const BROWSER_TEST_MS = 300_000;

/** One page-suite test: jsdom renders several times slower under load than on a quiet machine. */
export const PAGE_TEST_MS = 90_000;

/** A page-suite test against a live server that renders or probes media with ffmpeg. */
export const LIVE_TEST_MS = 300_000;

/**
 * Asks `check` again and again until it gives a value other than undefined, and fails naming
 * `what` at the deadline. For waits outside `expect.poll` (a server's job, a file on disk).
 */
export async function waitUntil<T>(
  what: string,
  check: () => Promise<T | undefined> | T | undefined,
  ms = CONDITION_MS,
  everyMs = POLL_INTERVAL_MS,
): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value !== undefined) return value;
    if (Date.now() >= end) throw new Error(`${what}: not within ${ms} ms`);
    await new Promise((wake) => setTimeout(wake, everyMs));
  }
}
