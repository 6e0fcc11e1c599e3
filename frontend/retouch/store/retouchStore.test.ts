import { describe, expect, it, vi } from 'vitest';
import { createFakePictureIO } from './fakePictureIO';
import { createRetouchStore, RETOUCH_IMAGE_ORIGIN, videoFacesOrigin, type RetouchClient } from './index';

const face = (index: number) => ({ index, score: 0.9, thumbnail_b64: 'T' });

function setup(over: Partial<RetouchClient> = {}) {
  const api = {
    postDetectFaces: vi.fn(async () => ({ faces: [face(0), face(1)] })),
    postFaceSwapVideo: vi.fn(async () => ({})),
    ...over,
  } as RetouchClient & { postDetectFaces: ReturnType<typeof vi.fn>; postFaceSwapVideo: ReturnType<typeof vi.fn> };
  const pics = createFakePictureIO();
  const store = createRetouchStore({ api, io: pics.io });
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  return { api, store, pics, s: () => store.getState() };
}

describe('face detection', () => {
  it('sends the base64 part, keeps the faces with their origin and clears the old target', async () => {
    const { api, store, s } = setup();
    store.setState({ faceSwapTargetIndex: 3 });
    const pending = s().detectFaces('data:image/png;base64,FRAME', videoFacesOrigin('generations/a.mp4'));
    expect(s().detectingFaces).toBe(true);
    expect(s().faceSwapTargetIndex).toBeNull();
    await pending;
    expect(api.postDetectFaces).toHaveBeenCalledWith('FRAME');
    expect(s()).toMatchObject({ detectingFaces: false, faceSwapFacesOrigin: 'video:generations/a.mp4', faceSwapError: null });
    expect(s().faceSwapDetectedFaces).toHaveLength(2);
  });

  it.each([
    ['an empty answer', async () => ({ faces: [] }), 'No faces detected'],
    [
      'a failed request',
      async () => {
        throw new Error('connection refused');
      },
      'Backend unreachable — is the server running?',
    ],
  ])('%s is reported through faceSwapError', async (_n, postDetectFaces, error) => {
    const { s } = setup({ postDetectFaces });
    await s().detectFaces('data:image/png;base64,X');
    expect(s()).toMatchObject({ faceSwapError: error, detectingFaces: false, faceSwapDetectedFaces: [] });
  });

  it('without a picture does nothing; with none given it uses the current image', async () => {
    const { api, store, pics, s } = setup();
    await s().detectFaces();
    expect(api.postDetectFaces).not.toHaveBeenCalled();
    store.setState({ currentImage: pics.named('CUR') });
    await s().detectFaces();
    expect(api.postDetectFaces).toHaveBeenCalledWith('CUR');
    expect(s().faceSwapFacesOrigin).toBe(RETOUCH_IMAGE_ORIGIN);
  });

  it('a frame that cannot be drawn lands in faceSwapError', () => {
    const { s } = setup();
    s().setFaceSwapError(new DOMException('The canvas has been tainted by cross-origin data.', 'SecurityError'));
    expect(s().faceSwapError).toBe('Technical error — review logs');
  });
});

describe('faces belong to the video they came from', () => {
  it('choosing another video clears faces and target found on the previous one', async () => {
    const { s } = setup();
    s().setFaceSwapVideoPath('generations/a.mp4');
    await s().detectFaces('data:,F', videoFacesOrigin('generations/a.mp4'));
    s().setFaceSwapTargetIndex(1);
    s().setFaceSwapVideoPath('generations/a.mp4');
    expect(s().faceSwapTargetIndex).toBe(1);
    s().setFaceSwapVideoPath('generations/b.mp4');
    expect(s()).toMatchObject({ faceSwapDetectedFaces: [], faceSwapTargetIndex: null, faceSwapFacesOrigin: null });
  });

  it('faces of the retouch image are not used as the video target', async () => {
    const { api, s } = setup();
    await s().detectFaces('data:,IMG');
    s().setFaceSwapTargetIndex(1);
    s().setFaceSwapVideoPath('generations/a.mp4');
    s().setFaceSwapSourceImage('data:image/png;base64,SRC');
    await s().submitVideoFaceSwap();
    expect(api.postFaceSwapVideo).not.toHaveBeenCalled();
    s().setFaceSwapSwapAll(true);
    await s().submitVideoFaceSwap();
    expect(api.postFaceSwapVideo.mock.calls[0][0]).toMatchObject({ target_face_index: 0, swap_all: true });
  });
});

describe('video face swap', () => {
  async function ready(over: Partial<RetouchClient> = {}) {
    const t = setup(over);
    t.s().setFaceSwapVideoPath('generations/v.mp4');
    await t.s().detectFaces('data:,F', videoFacesOrigin('generations/v.mp4'));
    t.s().setFaceSwapTargetIndex(1);
    t.s().setFaceSwapSourceImage('data:image/png;base64,SRC');
    return t;
  }

  it('sends the store fields with the source base64 part', async () => {
    const { api, s } = await ready();
    s().setFaceSwapEnhancerEnabled(false);
    const pending = s().submitVideoFaceSwap();
    expect(s().swappingVideo).toBe(true);
    await pending;
    expect(api.postFaceSwapVideo).toHaveBeenCalledWith({
      video_path: 'generations/v.mp4',
      source_face: 'SRC',
      target_face_index: 1,
      swap_all: false,
      backend: 'facefusion',
      model_key: 'accuracy',
      swap_weight: 0.9,
      enhancer_blend: 95,
      enhancer_enabled: false,
    });
    expect(s().swappingVideo).toBe(false);
  });

  it('a failure is worded into faceSwapError', async () => {
    const { s } = await ready({
      postFaceSwapVideo: vi.fn(async () => {
        throw new Error('CUDA out of memory');
      }),
    });
    await s().submitVideoFaceSwap();
    expect(s()).toMatchObject({
      swappingVideo: false,
      faceSwapError: 'Out of GPU memory — try a smaller resolution or close other apps',
    });
  });

  it('resetFaceSwap clears the choice but keeps the tuning', async () => {
    const { s } = await ready();
    s().setFaceSwapWeight(0.55);
    s().resetFaceSwap();
    expect(s()).toMatchObject({
      faceSwapDetectedFaces: [],
      faceSwapTargetIndex: null,
      faceSwapSourceImage: null,
      faceSwapVideoPath: null,
      faceSwapVideoFilename: null,
      faceSwapWeight: 0.55,
    });
  });
});
