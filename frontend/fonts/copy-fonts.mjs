// Copies the fifteen font files out of the @fontsource packages under the names the
// embedded asset table expects. Run after bumping a font package: node fonts/copy-fonts.mjs
import { copyFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const modules = join(here, '..', 'node_modules');

export const FONT_SOURCES = {
  'BodoniModa-Regular.woff2': '@fontsource/bodoni-moda/files/bodoni-moda-latin-400-normal.woff2',
  'CormorantGaramond-Italic.woff2': '@fontsource/cormorant-garamond/files/cormorant-garamond-latin-400-italic.woff2',
  // Inter, DM Sans and Plus Jakarta Sans are variable fonts: one file serves both weights.
  'DMSans-Regular.woff2': '@fontsource-variable/dm-sans/files/dm-sans-latin-wght-normal.woff2',
  'DMSans-Medium.woff2': '@fontsource-variable/dm-sans/files/dm-sans-latin-wght-normal.woff2',
  'Fraunces-Italic.woff2': '@fontsource/fraunces/files/fraunces-latin-400-italic.woff2',
  'GeistMono-Regular.woff2': '@fontsource/geist-mono/files/geist-mono-latin-400-normal.woff2',
  'GeistMono-Medium.woff2': '@fontsource/geist-mono/files/geist-mono-latin-500-normal.woff2',
  'GeistSans-Regular.woff2': '@fontsource/geist-sans/files/geist-sans-latin-400-normal.woff2',
  'GeistSans-Medium.woff2': '@fontsource/geist-sans/files/geist-sans-latin-500-normal.woff2',
  'GeistSans-SemiBold.woff2': '@fontsource/geist-sans/files/geist-sans-latin-600-normal.woff2',
  'Inter-Regular.woff2': '@fontsource-variable/inter/files/inter-latin-wght-normal.woff2',
  'Inter-Medium.woff2': '@fontsource-variable/inter/files/inter-latin-wght-normal.woff2',
  'PlusJakartaSans-Regular.woff2': '@fontsource-variable/plus-jakarta-sans/files/plus-jakarta-sans-latin-wght-normal.woff2',
  'PlusJakartaSans-Medium.woff2': '@fontsource-variable/plus-jakarta-sans/files/plus-jakarta-sans-latin-wght-normal.woff2',
  'SpaceGrotesk-Regular.woff2': '@fontsource/space-grotesk/files/space-grotesk-latin-400-normal.woff2',
};

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  for (const [name, source] of Object.entries(FONT_SOURCES)) {
    copyFileSync(join(modules, source), join(here, name));
  }
  console.log(`copied ${Object.keys(FONT_SOURCES).length} fonts into ${here}`);
}
