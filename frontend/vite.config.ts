import { join } from 'node:path';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fixedFonts } from './build/fixedFonts.ts';
import { lutKernel } from './build/lutKernel.ts';
import { studioIcon } from './build/studioIcon.ts';
import { CONDITION_MS, HOOK_MS, PAGE_TEST_MS, POLL_INTERVAL_MS } from './test/deadlines.ts';

export default defineConfig({
  plugins: [
    react(),
    fixedFonts(join(import.meta.dirname, 'fonts')),
    lutKernel(join(import.meta.dirname, 'retouch/model/lut3d.c'), join(import.meta.dirname, 'retouch/model/lut3d.wasm')),
    studioIcon(join(import.meta.dirname, '..', 'icons', '32x32.png')),
  ],
  // Absolute asset paths: the page is served at "/" by the host and by the server alike.
  base: '/',
  publicDir: false,
  server: { port: 5173, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // Scripts are split per mode; the style sheet stays one file, named as it always was.
    cssCodeSplit: false,
    rolldownOptions: {
      output: {
        assetFileNames: (asset) => (asset.names.includes('style.css') ? 'assets/index-[hash][extname]' : 'assets/[name]-[hash][extname]'),
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
    setupFiles: ['./test/setup.ts'],
    // The shared deadlines, sized for a loaded two-core machine.
    testTimeout: PAGE_TEST_MS,
    hookTimeout: HOOK_MS,
    expect: { poll: { timeout: CONDITION_MS, interval: POLL_INTERVAL_MS } },
  },
});
