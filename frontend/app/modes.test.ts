import { beforeAll, describe, expect, it, vi } from 'vitest';
import { emptySubtitle, classifyDrop } from '../canvas/model/view';
import { categoryFilterOptions } from '../canvas/model/gallery';
import type { StudioMode } from '../shell/api/types';
import { switchModeFromRail } from '../shell/chrome/railSwitch';
import { entryGroups, hasRightPanel, jobLabel, provideModes, type JobLabelKind } from '../shell/layout/modeConfig';
import { MODES } from './modes';
import english from '../locales/en.json';
import { humanizeKey } from '../shell/format/labels';

beforeAll(() => provideModes(MODES));

describe('rail and landing entries', () => {
  it('group every mode but the editor by category, in the rail order', () => {
    expect(entryGroups(MODES).map((g) => [g.category, g.entries.map((e) => e.mode)])).toEqual([
      ['make', ['image', 'video', 'velunt']],
      ['refine', ['brisquel', 'harnoval', 'quimbel']],
      ['produce', ['orbek', 'styles', 'characters', 'gallery']],
    ]);
  });

  it('the rail names the sound studio shorter than its title', () => {
    const sound = entryGroups(MODES)[1].entries.find((e) => e.mode === 'harnoval')!;
    expect([sound.config.titleKey, sound.entry.railLabelKey]).toEqual(['context.soundStudio', 'nav.sound']);
  });

  it.each([
    ['image', true],
    ['brisquel', true],
    ['gallery', false],
    ['orbek', false],
    ['characters', false],
    ['styles', false],
    ['fiskarel', false],
  ] as const)('%s has a right panel: %s', (mode, expected) => {
    expect(hasRightPanel(mode, MODES)).toBe(expected);
  });
});

describe('switching modes from the rail', () => {
  const fakeUnloads = () => ({
    unloadBrisquel: vi.fn(),
    unloadSmartSelect: vi.fn(),
    unloadHarnoval: vi.fn(),
    unloadQuimbel: vi.fn(),
    unloadRtxSr: vi.fn(),
    unloadRife: vi.fn(),
  });

  it.each<[StudioMode, StudioMode, string[]]>([
    ['quimbel', 'gallery', ['unloadQuimbel', 'unloadRtxSr', 'unloadRife']],
    ['gallery', 'quimbel', []],
    ['brisquel', 'brisquel', []],
    ['brisquel', 'harnoval', ['unloadBrisquel', 'unloadSmartSelect']],
    ['harnoval', 'image', ['unloadHarnoval']],
    ['image', 'video', []],
  ])('%s → %s', (from, to, expected) => {
    const api = fakeUnloads();
    const setMode = vi.fn();
    switchModeFromRail(from, to, setMode, api);
    const sent = Object.entries(api)
      .filter(([, fn]) => fn.mock.calls.length > 0)
      .map(([name]) => name);
    expect(sent).toEqual(expected);
    expect(setMode).toHaveBeenCalledWith(to);
  });
});

describe('job labels', () => {
  it.each<[JobLabelKind, { mode?: string; style?: string }, string]>([
    // The generation card's tag.
    ['tag', { mode: 'velunt' }, 'Retexture'],
    ['tag', { mode: 'quimbel_interp' }, 'Interpolate'],
    ['tag', { mode: 'lofte_edit' }, 'Edit'],
    ['tag', { mode: 'constructor' }, 'Constructor'],
    // The gallery detail.
    ['gallery', { mode: 'velunt' }, 'Retexture'],
    ['gallery', { mode: 'video' }, 'Video Gen'],
    ['gallery', { mode: 'harnoval', style: 'Fast' }, 'Lip Sync'],
    ['gallery', { mode: 'harnoval', style: 'Quality' }, 'Lip Sync'],
    ['gallery', { mode: 'harnoval', style: 'default' }, 'Music Gen'],
    ['gallery', { mode: 'quimbel' }, 'Enhance'],
    ['gallery', { mode: 'quimbel_upscale' }, 'Upscale'],
    ['gallery', { mode: 'quimbel_interp' }, 'Interpolate'],
    ['gallery', { mode: 'brisquel' }, 'Retouch'],
    ['gallery', { mode: 'image' }, 'Image Gen'],
    ['gallery', {}, 'Image Gen'],
    // The info panel.
    ['info', { mode: 'video' }, 'Video (I2V)'],
    ['info', { mode: 'velunt' }, 'Retexture'],
    ['info', { mode: 'brisquel' }, 'Image'],
    ['info', { mode: 'harnoval' }, 'Image'],
    // The completion toast.
    ['completion', { mode: 'velunt' }, 'Retexture'],
    // Each kind of video job names itself, not "Image".
    ['completion', { mode: 'lofte_edit' }, 'Video edit'],
    ['completion', { mode: 'quimbel' }, 'Video enhance'],
    ['completion', { mode: 'quimbel_upscale' }, 'Video upscale'],
    ['completion', { mode: 'quimbel_interp' }, 'Frame interpolation'],
    ['completion', { mode: 'video' }, 'Video'],
    ['completion', { mode: 'harnoval', style: 'Fast' }, 'Lip sync'],
    ['completion', { mode: 'harnoval', style: 'Quality' }, 'Lip sync'],
    ['completion', { mode: 'harnoval', style: 'Pop' }, 'Audio'],
  ])('%s of %j reads %s', (kind, job, label) => {
    expect(jobLabel(job, kind, MODES)).toBe(label);
  });

  it('no label shows the code name of a mode, a word the studio shows nowhere else', () => {
    const kinds: JobLabelKind[] = ['tag', 'gallery', 'info', 'completion'];
    const texts = Object.values(english).join(' ').toLowerCase();
    // Modes without labels run no jobs of their own.
    const wireKeys = (Object.keys(MODES) as StudioMode[]).filter((mode) => MODES[mode].labels && !new RegExp(`\\b${mode}\\b`).test(texts));
    const shown = wireKeys.flatMap((mode) => kinds.map((kind) => [mode, kind, jobLabel({ mode }, kind, MODES)]));
    expect(shown.filter(([mode, , label]) => label === humanizeKey(mode))).toEqual([]);
  });

  it('the gallery filters by the modes that make outputs, in the rail order', () => {
    expect(categoryFilterOptions(MODES)).toEqual([
      { value: 'all', label: 'All Categories' },
      { value: 'image', label: 'Imagine' },
      { value: 'video', label: 'Animate' },
      { value: 'velunt', label: 'Retexture' },
      { value: 'brisquel', label: 'Retouch' },
      { value: 'harnoval', label: 'Sound Studio' },
      { value: 'quimbel', label: 'Enhance' },
    ]);
  });
});

describe('drops', () => {
  it.each([
    ['velunt', 'video/mp4', { kind: 'video' }],
    ['velunt', 'image/png', { kind: 'reject', message: 'Retexture requires a video file' }],
    ['quimbel', 'image/webp', { kind: 'image' }],
    ['quimbel', 'video/webm', { kind: 'video' }],
    ['quimbel', 'text/plain', { kind: 'reject', message: 'Drop an image or video file' }],
    ['quimbel', '', { kind: 'reject', message: 'Drop an image or video file' }],
    ['image', 'image/png', null],
  ] as const)('%s mode, %j', (mode, type, decision) => {
    expect(classifyDrop(MODES[mode].drop, type)).toEqual(decision);
  });

  it.each([
    ['velunt', 'Compose a prompt or drop a video here'],
    ['quimbel', 'Compose a prompt or drop a file here'],
    ['harnoval', 'Compose a prompt and add it to the queue to begin'],
  ] as const)('empty view subtitle in %s', (mode, text) => {
    expect(emptySubtitle(MODES[mode].drop)).toBe(text);
  });
});
