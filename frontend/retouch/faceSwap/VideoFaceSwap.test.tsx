import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FACE_SWAP_DEFAULTS, useRetouchStore, videoFacesOrigin } from '../store';
import { ToastHost } from '../../shell/feedback';
import { useQueueStore } from '../../shell/stores';
import { VideoFaceSwap } from './VideoFaceSwap';
import { installFakeServer, type FakeServer } from '../../test/fakeServer';

const VIDEO = 'generations/vid_a.mp4';
const face = (index: number, score = 0.9) => ({ index, score, thumbnail_b64: 'THUMB' });
let net: FakeServer;
let toDataURL: () => string;

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  useRetouchStore.setState({ ...FACE_SWAP_DEFAULTS, faceSwapVideoPath: VIDEO, faceSwapVideoFilename: 'vid_a.mp4' });
  useQueueStore.setState({ outputs: [] });
  toDataURL = () => 'data:image/png;base64,FRAME';
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation((() => ({ drawImage: () => undefined })) as never);
  vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockImplementation(() => toDataURL());
  Object.defineProperty(HTMLVideoElement.prototype, 'videoWidth', { configurable: true, get: () => 320 });
  Object.defineProperty(HTMLVideoElement.prototype, 'videoHeight', { configurable: true, get: () => 180 });
  net = installFakeServer({
    'GET /api/outputs': { json: { outputs: [{ filename: 'vid_b.mp4', type: 'video' }] } },
    'POST /api/brisquel/detect-faces': { json: { faces: [face(0), face(1)] } },
    'POST /api/brisquel/face-swap': { json: { result_b64: 'SWAPPED' } },
    'POST /api/brisquel/face-swap/video': { json: { id: 'fs1' } },
  });
});
afterEach(() => vi.unstubAllGlobals());

const mount = () =>
  render(
    <>
      <ToastHost />
      <VideoFaceSwap />
    </>,
  );
const button = (name: string | RegExp) => screen.getByRole('button', { name });

describe('Animate face swap', () => {
  it('detects on the shown frame; two faces need a target or "Swap all" before preview and swap', async () => {
    useRetouchStore.setState({ faceSwapSourceImage: 'data:image/png;base64,SRC' });
    mount();
    await userEvent.click(button('Detect Faces on Frame'));
    await screen.findByText('2 faces found — select target:');
    expect(net.sent('POST', '/api/brisquel/detect-faces')[0].body).toEqual({ image: 'FRAME' });
    expect(button('Preview Frame')).toBeDisabled();
    expect(button('Swap Video')).toBeDisabled();
    await userEvent.click(screen.getByLabelText('Swap all faces'));
    expect(button('Swap Video')).toBeEnabled();
    await userEvent.click(button('Preview Frame'));
    expect(await screen.findByAltText('Face swap preview')).toHaveAttribute('src', 'data:image/png;base64,SWAPPED');
    expect(net.sent('POST', '/api/brisquel/face-swap')[0].body).toEqual({
      target_image: 'FRAME',
      source_face: 'SRC',
      target_face_index: 0,
      swap_all: true,
      backend: 'facefusion',
      model_key: 'accuracy',
      swap_weight: 0.9,
      enhancer_blend: 95,
      enhancer_enabled: true,
    });
    await userEvent.click(button('Swap Video'));
    await vi.waitFor(() => expect(net.sent('POST', '/api/brisquel/face-swap/video')).toHaveLength(1));
    expect(net.sent('POST', '/api/brisquel/face-swap/video')[0].body).toMatchObject({ video_path: VIDEO, swap_all: true });
  });

  it('a frame that cannot be drawn is reported like the other face-swap failures', async () => {
    toDataURL = () => {
      throw new DOMException('The canvas has been tainted by cross-origin data.', 'SecurityError');
    };
    mount();
    await userEvent.click(button('Detect Faces on Frame'));
    expect(await screen.findByText('Technical error — review logs')).toBeInTheDocument();
    expect(net.sent('POST', '/api/brisquel/detect-faces')).toHaveLength(0);
  });

  it('faces found on the retouch image are not offered for the video', () => {
    useRetouchStore.setState({ faceSwapDetectedFaces: [face(0)], faceSwapFacesOrigin: 'image', faceSwapTargetIndex: 0 });
    mount();
    expect(screen.queryByText(/found — select target/)).toBeNull();
  });

  it('one face: singular line, titled with its score, no "Swap all"', () => {
    useRetouchStore.setState({ faceSwapDetectedFaces: [face(2, 0.873)], faceSwapFacesOrigin: videoFacesOrigin(VIDEO) });
    mount();
    expect(screen.getByText('1 face found — select target:')).toBeInTheDocument();
    expect(screen.getByTitle('Face 3 (87%)')).toContainElement(screen.getByAltText('Face 3'));
    expect(screen.queryByLabelText('Swap all faces')).toBeNull();
    expect(screen.getByText('Source Face')).toBeInTheDocument();
  });

  it('clearing the video and choosing another shows it without the old faces or preview', async () => {
    useRetouchStore.setState({ faceSwapDetectedFaces: [face(0)], faceSwapFacesOrigin: videoFacesOrigin(VIDEO), faceSwapTargetIndex: 0 });
    mount();
    await userEvent.click(screen.getByLabelText('Clear video'));
    expect(useRetouchStore.getState()).toMatchObject({ faceSwapVideoPath: null, faceSwapDetectedFaces: [] });
    await userEvent.click(button('From Gallery'));
    await userEvent.click(await screen.findByTitle('vid_b.mp4'));
    expect(screen.getByTestId('face-swap-video')).toHaveAttribute('src', 'http://localhost:8000/api/outputs/vid_b.mp4');
    expect(useRetouchStore.getState().faceSwapVideoPath).toBe('generations/vid_b.mp4');
    expect(screen.queryByText(/found — select target/)).toBeNull();
  });

  it('weight and enhancer controls write the store', () => {
    mount();
    expect(screen.getByText('90%')).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Face Weight'), { target: { value: '55' } });
    expect(useRetouchStore.getState().faceSwapWeight).toBe(0.55);
    fireEvent.click(screen.getByLabelText('Face Enhancer'));
    expect(screen.queryByLabelText('Enhancer Blend')).toBeNull();
    expect(useRetouchStore.getState()).toMatchObject({ faceSwapEnhancerEnabled: false, faceSwapEnhancerBlend: 95 });
  });
});
