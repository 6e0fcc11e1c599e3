import { defineConfig } from 'vitest/config';
import { BROWSER_TEST_MS, CONDITION_MS, HOOK_MS, POLL_INTERVAL_MS } from './test/deadlines.ts';

// Browser tests: the built page against the real pelmar stand-in on port 8000, one file at
// a time (the port is shared). The deadlines are the shared ones, sized for a loaded machine.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.test.ts'],
    fileParallelism: false,
    testTimeout: BROWSER_TEST_MS,
    hookTimeout: HOOK_MS,
    expect: { poll: { timeout: CONDITION_MS, interval: POLL_INTERVAL_MS } },
  },
});
