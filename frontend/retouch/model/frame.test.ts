// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { floatingBoxPosition, mentionPickerPlacement } from './frame';

describe('floating instruction box', () => {
  const frame = { left: 100, top: 50, width: 1000 };
  const container = { left: 140, top: 90 };

  it.each([
    ['under the middle of the mask', { x: 400, y: 100, w: 120, h: 60 }, { centerX: 500, top: 216 }],
    ['a mask near the left edge stays 168 px in', { x: 0, y: 0, w: 20, h: 20 }, { centerX: 168, top: 76 }],
    ['a mask near the right edge stays 168 px in', { x: 900, y: 0, w: 60, h: 10 }, { centerX: 832, top: 66 }],
  ])('%s', (_name, mask, position) => {
    expect(floatingBoxPosition(frame, container, mask)).toEqual(position);
  });
});

describe('mention picker', () => {
  it('opens upwards from the field and keeps 16 px to the window edge', () => {
    expect(mentionPickerPlacement({ left: 100, top: 600, width: 500 }, { width: 1280, height: 800 })).toEqual({
      left: 100,
      bottom: 204,
      maxWidth: 280,
    });
    expect(mentionPickerPlacement({ left: 1100, top: 600, width: 100 }, { width: 1280, height: 800 }).maxWidth).toBe(164);
  });
});
