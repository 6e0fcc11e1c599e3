import { readdirSync } from 'node:fs';
import js from '@eslint/js';
import globals from 'globals';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';

// Import boundaries. Imports are relative, so each rule names the folders an import
// path may not step into; the rule keeps only the last list that applies
// to a file, so every list is built whole for its files.
const FEATURES = ['canvas', 'composers', 'panels', 'retouch', 'storyboard', 'characters', 'editor', 'settings'];
const PANELS = readdirSync(new URL('./panels', import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);
const SOURCES = '**/*.{ts,tsx}';
// Tests stand the studio's real composition up, or reach a module's parts on purpose.
const TESTS = ['**/*.test.{ts,tsx}', 'test/**', 'e2e/**', '**/testSupport/**'];

const anyOf = (names) => names.join('|');

const modelFree = [
  { regex: '^(react|react-dom|zustand|motion)(/.*)?$', message: 'A model is plain code: no React, zustand or motion.' },
  // Naming a store's type costs nothing at run time.
  { regex: '(^|/)stores(/|$)|Store$', message: 'A model takes state as arguments; it reads no store.', allowTypeImports: true },
  // The widgets' barrel loads React; a model names its types only.
  { regex: '(^|/)widgets(/index(\\.tsx?)?)?$', message: 'A model loads no widgets: their barrel brings React.', allowTypeImports: true },
];
/** A feature reaches another only through its index.ts (a panel counts as a feature of its own). */
const throughIndex = (self) => [
  {
    regex: `(^|/)(${anyOf(FEATURES.filter((f) => f !== self && f !== 'panels'))})/(?!index(\\.tsx?)?$)`,
    message: 'Import another feature through its index.ts.',
  },
  // The widgets' plain arithmetic is theirs to share with models too, without their React.
  {
    regex: '(^|/)widgets/(?!index(\\.tsx?)?$|model/)',
    message: "Import another feature through its index.ts (the widgets' plain model as it is).",
  },
  { regex: '(^|/)panels/[^/]+/(?!index(\\.tsx?)?$)', message: 'Import a panel through its index.ts.' },
];
const noOtherPanel = (self) =>
  PANELS.length > 1
    ? [{ regex: `(^|/)\\.\\./(${anyOf(PANELS.filter((p) => p !== self))})(/|$)`, message: 'A panel does not import another panel.' }]
    : [];
const noWorkspace = [{ regex: '(^|/)workspace(/|$)', message: 'The editor model never imports the workspace.' }];

const restrict = (files, patterns, ignores = [], { coverTests = false } = {}) => ({
  files,
  ignores: [...(coverTests ? [] : TESTS), ...ignores],
  rules: { '@typescript-eslint/no-restricted-imports': ['error', { patterns }] },
});

const boundaries = [
  restrict(['**/model/**'], modelFree),
  restrict(
    ['shell/**'],
    [
      {
        // Features are top-level folders: only a path that climbs out can reach one.
        regex: `^(\\.\\./)+(${anyOf([...FEATURES, 'widgets', 'app'])})(/|$)`,
        message: 'The shell imports no feature: it is handed what it hosts.',
      },
    ],
    [],
    // Its tests too: a test that needs the composed studio lives in app/.
    { coverTests: true },
  ),
  restrict(
    ['widgets/**'],
    [
      {
        regex: `^(\\.\\./)+(${anyOf([...FEATURES, 'app'])})(/|$)`,
        message: 'Shared widgets build on the shell alone and import no feature.',
      },
    ],
  ),
  ...FEATURES.filter((f) => f !== 'panels').flatMap((feature) => [
    restrict([`${feature}/**`], throughIndex(feature), [`${feature}/**/model/**`]),
    restrict([`${feature}/**/model/**`], [...modelFree, ...throughIndex(feature), ...(feature === 'editor' ? noWorkspace : [])]),
  ]),
  ...PANELS.flatMap((panel) => [
    restrict([`panels/${panel}/**`], [...throughIndex(panel), ...noOtherPanel(panel)], [`panels/${panel}/**/model/**`]),
    restrict([`panels/${panel}/**/model/**`], [...modelFree, ...throughIndex(panel), ...noOtherPanel(panel)]),
  ]),
].map((config) => ({ ...config, files: config.files.map((f) => (f.endsWith('**') ? `${f}/${SOURCES.slice(3)}` : f)) }));

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'test-results/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { 'react-hooks': reactHooks },
    rules: { ...reactHooks.configs.recommended.rules },
  },
  ...boundaries,
  {
    files: ['**/*.{js,mjs}'],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    // Benchmarks hand callbacks to the browser, which run there.
    files: ['bench/**/*.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);
