import { describe, expect, it } from 'vitest';
import { drivePointer } from '../../test/pointerDriver';
import { toolMachineFor } from './index';

describe('brush strokes', () => {
  it('a fast drag is stamped at most half the radius apart, with one end', () => {
    const d = drivePointer(toolMachineFor('edit', () => 10))
      .press([0, 0])
      .moveTo([100, 0], [100, 40])
      .release();
    const stamps = d.stamps();
    for (let i = 1; i < stamps.length; i++) {
      expect(Math.hypot(stamps[i].x - stamps[i - 1].x, stamps[i].y - stamps[i - 1].y)).toBeLessThanOrEqual(5);
    }
    expect(stamps.at(-1)).toEqual({ x: 100, y: 40 });
    expect(d.kinds().filter((k) => k === 'strokeEnd')).toHaveLength(1);
  });

  it.each(['paint', 'eraser'] as const)('%s: leaving the canvas ends the stroke and later moves draw nothing', (mode) => {
    const d = drivePointer(toolMachineFor(mode, () => 20))
      .press([5, 5])
      .moveTo([6, 5])
      .leave()
      .moveTo([50, 50])
      .release();
    expect(d.kinds()).toEqual(['stamp', 'stamp', 'strokeEnd']);
  });

  it('moves without a press stamp nothing', () => {
    expect(
      drivePointer(toolMachineFor('paint', () => 20))
        .moveTo([1, 1], [9, 9])
        .release().effects,
    ).toEqual([]);
  });
});

describe('rectangle selection', () => {
  it.each([
    ['a drag of more than 2 pixels selects it, from either corner', [30, 40], [10, 12], { type: 'rect', x: 10, y: 12, w: 20, h: 28 }],
    ['a drag of 2 pixels or less keeps the old selection', [10, 10], [12, 30], null],
  ] as const)('%s', (_n, from, to, selection) => {
    const d = drivePointer(toolMachineFor('select-rect', () => 1))
      .press([...from])
      .moveTo([...to])
      .leave()
      .release();
    const selected = d.effects.filter((e) => e.kind === 'select');
    expect(selected).toEqual(selection ? [{ kind: 'select', selection }] : []);
  });
});

describe('click tools', () => {
  it.each(['fill', 'select-wand', 'select-smart'] as const)('%s acts once at the rounded point with its modifiers', (mode) => {
    const d = drivePointer(toolMachineFor(mode, () => 1))
      .press([3.6, 4.2], { altKey: true })
      .moveTo([9, 9])
      .release();
    expect(d.effects).toEqual([{ kind: 'click', at: { x: 4, y: 4 }, modifiers: { shiftKey: false, altKey: true } }]);
  });

  it.each(['crop', 'pan', 'reframe'] as const)('%s does nothing with the pointer on the picture', (mode) => {
    expect(
      drivePointer(toolMachineFor(mode, () => 1))
        .press([1, 1])
        .moveTo([5, 5])
        .release().effects,
    ).toEqual([]);
  });
});
