import { describe, expect, it, vi } from 'vitest';
import { base64Part, captureFrame } from './media';

describe('data URLs', () => {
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
