// The import boundaries of eslint.config.js, tried on one-line files placed where the
// rule should hold or stand aside.
import { ESLint } from 'eslint';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

const eslint = new ESLint({ cwd: join(import.meta.dirname, '..') });

async function restricted(file: string, line: string): Promise<string[]> {
  const [result] = await eslint.lintText(`${line}\nexport {};\n`, { filePath: file });
  return result.messages
    .filter((m) => m.ruleId === '@typescript-eslint/no-restricted-imports')
    .map((m) => m.message.replace(/^.* by a pattern\. /, ''));
}

describe('import boundaries', () => {
  it.each<[string, string, string, string | null]>([
    ['a model imports React', 'canvas/model/zoom2.ts', "import { useState } from 'react';", 'no React'],
    ['a model imports zustand', 'editor/model/doc.ts', "import { create } from 'zustand';", 'no React'],
    ['a model reads a store', 'canvas/model/x.ts', "import { useUiStore } from '../../shell/stores';", 'reads no store'],
    ['a model reads a feature store', 'retouch/model/x.ts', "import { useSoundStore } from '../../panels/soundStore';", 'reads no store'],
    ['a model names a store type', 'canvas/model/x.ts', "import type { UiState } from '../../shell/stores';", null],
    ['a model imports the widgets', 'panels/sound/model/x.ts', "import { parseSeed } from '../../../widgets';", 'loads no widgets'],
    ['a model names a widget type', 'panels/sound/model/x.ts', "import type { Trim } from '../../../widgets';", null],
    ['a model imports plain shell code', 'canvas/model/x.ts', "import { humanizeKey } from '../../shell/format';", null],
    [
      'the editor model imports the workspace',
      'editor/model/doc.ts',
      "import { Viewer } from '../workspace/Viewer';",
      'never imports the workspace',
    ],
    [
      'a feature reaches into another',
      'canvas/views/X.tsx',
      "import { AnimatePanel } from '../../composers/AnimatePanel';",
      'through its index.ts',
    ],
    ["a feature uses another one's index", 'canvas/views/X.tsx', "import { AnimatePanel } from '../../composers';", null],
    ['a feature uses its own parts', 'canvas/views/X.tsx', "import { lastSegment } from '../model/media';", null],
    [
      'a feature reaches into a panel',
      'composers/X.tsx',
      "import { SoundPanel } from '../panels/sound/SoundPanel';",
      'Import a panel through',
    ],
    ['the shell imports a feature', 'shell/layout/X.tsx', "import { GalleryView } from '../../canvas';", 'imports no feature'],
    ['the shell imports the composition root', 'shell/chrome/X.tsx', "import { MODES } from '../../app/modes';", 'imports no feature'],
    ['the shell imports itself', 'shell/chrome/X.tsx', "import { useUiStore } from '../stores/uiStore';", null],
    ['the composition root imports features', 'app/X.tsx', "import { AnimatePanel } from '../composers/AnimatePanel';", null],
    ['a shared widget imports a feature', 'widgets/X.tsx', "import { AnimatePanel } from '../composers';", 'import no feature'],
    [
      'a feature reaches into the shared widgets',
      'canvas/views/X.tsx',
      "import { Toggle } from '../../widgets/Toggle';",
      'through its index.ts',
    ],
    [
      "a model takes the widgets' plain arithmetic",
      'panels/sound/model/x.ts',
      "import { type Trim } from '../../../widgets/model/trimMath';",
      null,
    ],
    [
      'a model reaches a widget component',
      'panels/sound/model/x.ts',
      "import type { TrimRow } from '../../../widgets/TrimRow';",
      'through its index.ts',
    ],
    ['the shell imports the shared widgets', 'shell/layout/X.tsx', "import { Toggle } from '../../widgets';", 'imports no feature'],
    ['a feature uses the shared widgets', 'retouch/faceSwap/X.tsx', "import { Toggle } from '../../widgets';", null],
    [
      'a shell test imports the composition root',
      'shell/chrome/X.test.tsx',
      "import { composeStudio } from '../../app/compose';",
      'imports no feature',
    ],
    ['a test of the composed studio stands it up', 'app/X.test.tsx', "import { composeStudio } from './compose';", null],
  ])('%s', async (_name, file, line, expected) => {
    const messages = await restricted(file, line);
    if (expected === null) expect(messages).toEqual([]);
    else expect(messages).toEqual([expect.stringContaining(expected)]);
  });
});
