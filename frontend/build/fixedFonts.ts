// Vite plugin that keeps the fonts under their fixed names in the build the host embeds.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Plugin } from 'vite';

const FONT_URL = /url\((['"]?)\/fonts\//g;
const FONT_MARK = '//ostrelo-fixed-font/';

/**
 * Emits <fontsDir>/*.woff2 as dist/fonts/<name>, unhashed, and keeps the style sheet's
 * "/fonts/..." addresses as written (the bundler would otherwise copy the fonts under
 * hashed names, and merge files of equal content).
 */
export function fixedFonts(fontsDir: string): Plugin {
  return {
    name: 'ostrelo-fixed-fonts',
    apply: 'build',
    enforce: 'pre',
    transform(code, id) {
      // Marked as a protocol-relative address, which the bundler leaves alone.
      if (!id.endsWith('.css') || !code.includes('/fonts/')) return null;
      return { code: code.replace(FONT_URL, (_match, quote: string) => `url(${quote}${FONT_MARK}`), map: null };
    },
    // After the bundler's own step, which writes the single style sheet of a split build.
    generateBundle: {
      order: 'post',
      handler(_options, bundle) {
        for (const file of Object.values(bundle)) {
          if (file.type === 'asset' && file.fileName.endsWith('.css') && typeof file.source === 'string') {
            file.source = file.source.split(FONT_MARK).join('/fonts/');
          }
        }
        for (const name of readdirSync(fontsDir).filter((entry) => entry.endsWith('.woff2'))) {
          this.emitFile({ type: 'asset', fileName: `fonts/${name}`, source: readFileSync(join(fontsDir, name)) });
        }
      },
    },
  };
}
