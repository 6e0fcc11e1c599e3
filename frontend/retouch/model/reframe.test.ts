// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  REFRAME_ASPECT_ORDER,
  REFRAME_TARGET_SIZES,
  reframeDragOffsets,
  reframeFit,
  reframeOffsets,
  reframePreviewScale,
  reframeTargetSize,
} from './reframe';

const square = { width: 1024, height: 1024 };

describe('reframe offsets', () => {
  it.each([
    ['16:9', { x: 0.5, y: 0.5 }, square, { x: 280, y: 0 }],
    ['16:9', { x: 0, y: 0 }, square, { x: 0, y: 0 }],
    ['16:9', { x: 1, y: 1 }, square, { x: 560, y: 0 }],
    ['1:1', { x: 0.5, y: 0.5 }, { width: 2000, height: 500 }, { x: 0, y: 384 }],
    ['9:16', { x: 0.5, y: 1 }, { width: 300, height: 200 }, { x: 0, y: 800 }],
    ['7:5', { x: 0.5, y: 0.5 }, { width: 512, height: 256 }, { x: 0, y: 256 }],
  ])('%s at anchor %j for a %j source is %j', (aspect, anchor, source, offsets) => {
    expect(reframeOffsets(aspect, anchor, source)).toEqual(offsets);
  });

  it('fits a 1024² source into 16:9 as 720², and a 2000×500 one into 1:1 as 1024×256', () => {
    expect(reframeFit(square, reframeTargetSize('16:9'))).toEqual({ width: 720, height: 720 });
    expect(reframeFit({ width: 2000, height: 500 }, reframeTargetSize('1:1'))).toEqual({ width: 1024, height: 256 });
  });

  it('every aspect button has a target size', () => {
    expect([...REFRAME_ASPECT_ORDER].sort()).toEqual(Object.keys(REFRAME_TARGET_SIZES).sort());
  });
});

describe('reframe preview', () => {
  it.each([
    [{ width: 800, height: 600 }, { width: 1280, height: 720 }, 0.6],
    [{ width: 2000, height: 2000 }, { width: 1024, height: 1024 }, 1],
  ])('area %j for a %j target scales by %d', (area, target, k) => {
    expect(reframePreviewScale(area, target)).toBe(k);
  });

  it('a drag moves the source by the pointer movement in target pixels, unclamped', () => {
    expect(reframeDragOffsets({ x: 280, y: 0 }, { x: -200, y: 30 }, 0.5)).toEqual({ x: -120, y: 60 });
    expect(reframeDragOffsets({ x: 0, y: 0 }, { x: 7, y: 7 }, 0)).toEqual({ x: 7, y: 7 });
  });
});
