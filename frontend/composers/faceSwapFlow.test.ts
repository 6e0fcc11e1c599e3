import { describe, expect, it, vi } from 'vitest';
import { base64Part, captureFrame, faceTitle, facesFoundLine, previewBody, readyToSwap, weightPercent } from './faceSwapFlow';

describe('ready to swap', () => {
  const ready = { faceSwapVideoPath: 'generations/v.mp4', faceSwapSourceImage: 'data:x,AA', faceSwapSwapAll: false, faceSwapTargetIndex: 1 };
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
  it('a bare base64 source goes whole', () => {
    expect(base64Part('QUJD')).toBe('QUJD');
    expect(base64Part('data:a,b,c')).toBe('b,c');
  });
});

describe('frame capture', () => {
  it('reports a frame without size as not ready and draws nothing', () => {
    const createElement = vi.fn();
    const doc = { createElement } as unknown as Document;
    expect(captureFrame({ width: 0, height: 0, source: {} as CanvasImageSource }, doc)).toEqual({ ok: false, reason: 'not-ready' });
    expect(createElement).not.toHaveBeenCalled();
  });
  it('turns a tainted canvas into an error value instead of throwing', () => {
    const tainted = new Error('The canvas has been tainted by cross-origin data.');
    const canvas = {
      width: 0,
      height: 0,
      getContext: () => ({ drawImage: () => undefined }),
      toDataURL: () => {
        throw tainted;
      },
    };
    const doc = { createElement: () => canvas } as unknown as Document;
    const result = captureFrame({ width: 4, height: 3, source: {} as CanvasImageSource }, doc);
    expect(result).toEqual({ ok: false, reason: 'error', error: tainted });
  });
  it('encodes a drawable frame at its natural size', () => {
    const drawImage = vi.fn();
    const canvas = { width: 0, height: 0, getContext: () => ({ drawImage }), toDataURL: () => 'data:image/png;base64,OK' };
    const doc = { createElement: () => canvas } as unknown as Document;
    const source = {} as CanvasImageSource;
    expect(captureFrame({ width: 640, height: 360, source }, doc)).toEqual({ ok: true, dataUrl: 'data:image/png;base64,OK' });
    expect([canvas.width, canvas.height]).toEqual([640, 360]);
    expect(drawImage).toHaveBeenCalledWith(source, 0, 0, 640, 360);
  });
});
