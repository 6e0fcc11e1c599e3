import { describe, expect, it } from 'vitest';
import {
  animateBlockKinds,
  animateDisabledRule,
  blockLabels,
  buildAnimatePrompt,
  buildImaginePrompt,
  defaultAnimateBlocks,
  defaultImagineBlocks,
  imagineBlockKinds,
  imagineDisabledRule,
  insertBlockAfter,
  isDefaultStyleKey,
  isPermanentBlock,
  newAnimateBlockId,
  newImagineBlockId,
  removeBlock,
  setFirstOfKind,
  type PromptBlock,
} from './promptBlocks';

function withValues(blocks: PromptBlock[], values: Record<string, string>): PromptBlock[] {
  return blocks.map((b) => (b.id in values ? { ...b, value: values[b.id] } : b));
}

describe('prompt builders join filled chips', () => {
  it.each([
    ['all empty', {}, ''],
    ['trailing space is trimmed', { subject: 'a cat ' }, 'a cat'],
    ['two kinds in list order', { mood: 'serene', subject: 'a cat' }, 'a cat, serene'],
    ['blank values drop out', { subject: '   ', lighting: 'neon glow' }, 'neon glow'],
    ['style comes first', { style: 'oil painting', subject: 'a fox' }, 'oil painting, a fox'],
  ])('imagine: %s', (_name, values, expected) => {
    expect(buildImaginePrompt(withValues(defaultImagineBlocks(), values))).toBe(expected);
  });

  it.each([
    ['shot and action, no trailing stop', { shot: 'A wide shot', action: 'she walks' }, 'A wide shot. she walks'],
    ['all empty', {}, ''],
    ['disabled camera value still counts', { camera: 'slow dolly in', audio: 'rain' }, 'slow dolly in. rain'],
  ])('animate: %s', (_name, values, expected) => {
    expect(buildAnimatePrompt(withValues(defaultAnimateBlocks(), values))).toBe(expected);
  });
});

describe('default lists', () => {
  it('hold one permanent block per kind, ids equal to keys, fresh each call', () => {
    const a = defaultImagineBlocks();
    expect(a.map((b) => b.id)).toEqual(imagineBlockKinds.map((k) => k.key));
    expect(a.every((b) => isPermanentBlock(b, imagineBlockKinds) && b.value === '')).toBe(true);
    a[0].value = 'changed';
    expect(defaultImagineBlocks()[0].value).toBe('');
    expect(defaultAnimateBlocks().map((b) => b.type)).toEqual(['shot', 'scene', 'action', 'character', 'camera', 'audio']);
  });

  it('added ids count per builder and never repeat', () => {
    const i1 = newImagineBlockId();
    const v1 = newAnimateBlockId();
    const i2 = newImagineBlockId();
    expect(i1).toMatch(/^ib_\d+$/);
    expect(v1).toMatch(/^vb_\d+$/);
    expect(Number(i2.slice(3))).toBe(Number(i1.slice(3)) + 1);
    expect(isPermanentBlock({ id: i1, type: 'subject', value: '' }, imagineBlockKinds)).toBe(false);
  });
});

describe('labels number repeated kinds', () => {
  it('adding a second scene numbers both, removing it restores the plain label', () => {
    const extra: PromptBlock = { id: 'vb_x', type: 'scene', value: '' };
    const added = insertBlockAfter(defaultAnimateBlocks(), 'scene', extra);
    expect(added.map((b) => b.id).slice(0, 3)).toEqual(['shot', 'scene', 'vb_x']);
    expect(blockLabels(added, animateBlockKinds).slice(0, 4)).toEqual(['Shot', 'Scene 1', 'Scene 2', 'Action']);
    expect(blockLabels(removeBlock(added, 'vb_x'), animateBlockKinds)[1]).toBe('Scene');
  });
});

describe('disabled rules', () => {
  const style = { id: 'style', type: 'style', value: '' };
  const camera = { id: 'camera', type: 'camera', value: '' };
  it.each([
    ['default', 'default', null, null],
    ['klein_default', 'default', null, null],
    ['', 'default', null, null],
    ['custom_x', 'default', 'Controlled by Style below', null],
    ['default', '', null, 'Controlled by Camera below'],
    ['default', 'close-up', null, 'Controlled by Camera below'],
  ])('imagine style %j, angle %j', (styleKey, angle, styleTitle, cameraTitle) => {
    const rule = imagineDisabledRule(styleKey, angle);
    expect(rule(style)).toBe(styleTitle);
    expect(rule(camera)).toBe(cameraTitle);
  });

  it('animate disables every camera block, added ones too, while a movement is chosen', () => {
    const added = { id: 'vb_9', type: 'camera', value: '' };
    expect(animateDisabledRule('orbit')(added)).toBe('Controlled by Camera Movement below');
    expect(animateDisabledRule('orbit')({ id: 'shot', type: 'shot', value: '' })).toBeNull();
    expect(animateDisabledRule('')(added)).toBeNull();
  });

  it('isDefaultStyleKey', () => {
    expect(['default', 'klein_default', ''].every(isDefaultStyleKey)).toBe(true);
    expect(isDefaultStyleKey('custom_fox')).toBe(false);
  });
});

it('the style sample goes into the first subject block only', () => {
  const two = insertBlockAfter(defaultImagineBlocks(), 'subject', { id: 'ib_s', type: 'subject', value: 'keep' });
  const out = setFirstOfKind(two, 'subject', 'a sample');
  expect(out.find((b) => b.id === 'subject')?.value).toBe('a sample');
  expect(out.find((b) => b.id === 'ib_s')?.value).toBe('keep');
});
