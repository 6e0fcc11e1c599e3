// axe-core's WCAG 2.1 A and AA rules over the landing, every mode, the settings dialog and
// the editor at 1280×720. A finding fails the test unless it is one of KNOWN: contrasts the
// studio's own palette fixes (the colours themselves are the design's, not a component's).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { seedOutputs, writeCharacterLibrary } from './fixtureFiles';
import { ORIGIN } from './harness';
import { studioLifecycle } from './studioLifecycle';

const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

const studio = studioLifecycle({
  pelmar: () => {
    const dataDir = mkdtempSync(join(tmpdir(), 'pelmar-axe-e2e-'));
    seedOutputs(dataDir, [
      { filename: 'a1.png', type: 'image', mode: 'image', prompt: 'a seeded picture' },
      { filename: 'a2.png', type: 'image', mode: 'image', prompt: 'another seeded picture' },
    ]);
    writeCharacterLibrary(dataDir, [{ id: 'c1', name: 'Mara' }]);
    return { dataDir, warmupSeconds: 0 };
  },
  viewport: { width: 1280, height: 720 },
});

interface Finding {
  classes: string;
  rule: string;
  target: string;
  text: string;
  fg?: string;
  bg?: string;
  ratio?: number;
}

/**
 * Contrasts left as the design sets them: the element (a class of its style module), its
 * foreground as axe reports it, and why it stays. Anything else is a fault.
 */
const KNOWN: readonly { className: string; fg: string; why: string }[] = [
  { className: 'sublabel', fg: '#6a6a64', why: "a switch's second line is set in the tertiary text colour" },
];

async function scan(page: Page, screen: string): Promise<string[]> {
  await page.evaluate(AXE);
  const findings = await page.evaluate(async (tags) => {
    const axe = (window as unknown as { axe: { run: (ctx: Document, opts: object) => Promise<{ violations: unknown[] }> } }).axe;
    const result = await axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] });
    type Node = { target: string[]; html: string; any: { data?: { fgColor?: string; bgColor?: string; contrastRatio?: number } }[] };
    return (result.violations as { id: string; nodes: Node[] }[]).flatMap((v) =>
      v.nodes.map((n) => {
        const data = n.any.find((c) => c.data?.fgColor)?.data;
        const el = document.querySelector(n.target[0]);
        return {
          classes: el?.getAttribute('class') ?? '',
          rule: v.id,
          target: n.target.join(' '),
          text: (el?.textContent ?? n.html).trim().slice(0, 40),
          fg: data?.fgColor,
          bg: data?.bgColor,
          ratio: data?.contrastRatio,
        };
      }),
    );
  }, TAGS);
  return (findings as Finding[])
    .filter((f) => !(f.rule === 'color-contrast' && KNOWN.some((k) => k.fg === f.fg && f.classes.includes(`_${k.className}_`))))
    .map((f) => `${screen}: ${f.rule} "${f.text}" ${f.fg ? `${f.fg} on ${f.bg} (${f.ratio})` : ''} ${f.target}`);
}

/** Rail labels and data-mode values of every mode a control opens. */
const MODES = ['image', 'video', 'velunt', 'brisquel', 'harnoval', 'quimbel', 'orbek', 'styles', 'characters', 'gallery'];

async function settle(page: Page) {
  // Past the views' loading frames and the motion of what just opened.
  await page.waitForFunction(() => !document.querySelector('[aria-busy="true"]'));
  await page.waitForTimeout(600);
}

describe('accessibility checker over every screen', () => {
  it('finds nothing on the landing, in any mode, in Settings or in the editor', async () => {
    const { page } = studio.browser;
    const found: string[] = [];
    await page.goto(`${ORIGIN}/`);
    await page.getByTestId('landing').waitFor({ state: 'visible' });
    await settle(page);
    found.push(...(await scan(page, 'landing')));

    await page.locator('[data-testid="landing"] button[data-mode="image"]').click();
    await page.getByTestId('landing').waitFor({ state: 'detached' });
    for (const mode of MODES) {
      await page.locator(`nav button[data-mode="${mode}"]`).first().click();
      await page.locator(`[data-mode="${mode}"][data-category]`).waitFor();
      await settle(page);
      found.push(...(await scan(page, mode)));
    }

    await page.getByRole('button', { name: 'Settings', exact: true }).first().click();
    await page.getByTestId('settings-dialog').waitFor();
    await settle(page);
    found.push(...(await scan(page, 'settings')));
    await page.keyboard.press('Escape');
    await page.getByTestId('settings-dialog').waitFor({ state: 'detached' });

    await page.getByTestId('open-editor').click();
    await page.getByRole('button', { name: '+ New Project' }).click();
    await page.getByTestId('editor-workspace').waitFor();
    await settle(page);
    found.push(...(await scan(page, 'editor')));

    expect(found).toEqual([]);
  });
});
