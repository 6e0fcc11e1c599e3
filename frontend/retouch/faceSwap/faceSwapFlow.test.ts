import { describe, expect, it } from 'vitest';
import { faceTitle, facesFoundLine, previewBody, readyToSwap, weightPercent } from './faceSwapFlow';

describe('ready to swap', () => {
  const ready = {
    faceSwapVideoPath: 'generations/v.mp4',
    faceSwapSourceImage: 'data:x,AA',
    faceSwapSwapAll: false,
    faceSwapTargetIndex: 1,
  };
  it.each([
    ['all set', {}, true],
    ['no video', { faceSwapVideoPath: null }, false],
    ['no source face', { faceSwapSourceImage: null }, false],
    ['no target, swap-all off', { faceSwapTargetIndex: null }, false],
    ['no target, swap-all on', { faceSwapTargetIndex: null, faceSwapSwapAll: true }, true],
    ['target 0 counts as chosen', { faceSwapTargetIndex: 0 }, true],
  ])('%s', (_n, over, expected) => expect(readyToSwap({ ...ready, ...over })).toBe(expected));
});

describe('labels', () => {
  it.each([
    [1, '1 face found — select target:'],
    [3, '3 faces found — select target:'],
  ])('%d faces', (n, line) => expect(facesFoundLine(n)).toBe(line));
  it('face title and weight', () => {
    expect(faceTitle({ index: 2, score: 0.873, thumbnail_b64: '' })).toBe('Face 3 (87%)');
    expect(weightPercent(0.9)).toBe(90);
    expect(weightPercent(0.55)).toBe(55);
  });
});

describe('preview body', () => {
  const tuning = {
    faceSwapTargetIndex: null,
    faceSwapSwapAll: true,
    faceSwapBackend: 'facefusion',
    faceSwapModelKey: 'accuracy',
    faceSwapWeight: 0.9,
    faceSwapEnhancerBlend: 95,
    faceSwapEnhancerEnabled: false,
  };
  it('strips data-URL prefixes, sends index 0 with swap-all and the blend unchanged', () => {
    expect(previewBody('data:image/png;base64,FRAME', 'data:image/png;base64,AAA', tuning)).toEqual({
      target_image: 'FRAME',
      source_face: 'AAA',
      target_face_index: 0,
      swap_all: true,
      backend: 'facefusion',
      model_key: 'accuracy',
      swap_weight: 0.9,
      enhancer_blend: 95,
      enhancer_enabled: false,
    });
  });
});
