import { defineConfig } from 'vitest/config';

// Browser tests: the built page against the real pelmar stand-in on port 8000, one file at
// a time (the port is shared).
export default defineConfig({
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.test.ts'],
    fileParallelism: false,
    testTimeout: 90_000,
    hookTimeout: 60_000,
  },
});
