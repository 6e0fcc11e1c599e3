// Vite plugins that keep the build to the files the host embeds: one script, one style
// sheet, the five translation tables, and the fonts under their fixed names.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Plugin } from 'vite';

const DYNAMIC_IMPORT = /\bimport\(\s*(['"])([^'"]+)\1\s*\)/g;

/**
 * Libraries split some features into chunks fetched on demand (the animation library's
 * drag and layout code). Turning their dynamic imports into static ones keeps the page
 * one script; only the page's own translation tables stay separate.
 */
export function inlineLibraryChunks(): Plugin {
  return {
    name: 'ostrelo-inline-library-chunks',
    apply: 'build',
    transform(code, id) {
      if (!id.includes('/node_modules/') || !code.includes('import(')) return null;
      const hoisted: string[] = [];
      const rewritten = code
        .split('\n')
        .map((line) => {
          // Examples in doc comments are not code.
          if (/^\s*(\*|\/\/|\/\*)/.test(line)) return line;
          return line.replace(DYNAMIC_IMPORT, (_match, _quote: string, specifier: string) => {
            const name = `__ostreloInlined${hoisted.length}`;
            hoisted.push(`import * as ${name} from ${JSON.stringify(specifier)};`);
            return `Promise.resolve(${name})`;
          });
        })
        .join('\n');
      return hoisted.length ? { code: `${hoisted.join('\n')}\n${rewritten}`, map: null } : null;
    },
  };
}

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
    generateBundle(_options, bundle) {
      for (const file of Object.values(bundle)) {
        if (file.type === 'asset' && file.fileName.endsWith('.css') && typeof file.source === 'string') {
          file.source = file.source.split(FONT_MARK).join('/fonts/');
        }
      }
      for (const name of readdirSync(fontsDir).filter((entry) => entry.endsWith('.woff2'))) {
        this.emitFile({ type: 'asset', fileName: `fonts/${name}`, source: readFileSync(join(fontsDir, name)) });
      }
    },
  };
}
