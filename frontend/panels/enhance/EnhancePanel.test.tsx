import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { uploadImage, uploadVideo } from '../../shell/api/client';
import { ToastHost } from '../../shell/feedback';
import { useQueueStore, useUiStore } from '../../shell/stores';
import { installFakeServer, type Answer, type FakeServer, type Reply } from '../../test/fakeServer';
import { EnhancePanel } from './EnhancePanel';
import { ONE_PIXEL_PNG, pngFile } from '../../test/pictureFiles';

const OUTPUTS = [
  { filename: 'still.png', type: 'image' },
  { filename: 'clip.mp4', type: 'video' },
];

let net: FakeServer;
let jobs = 0;
function serve(over: Record<string, Answer> = {}) {
  net = installFakeServer({
    'GET /api/outputs': { json: { outputs: OUTPUTS } },
    'POST /api/brisquel/enhance': { json: { result_b64: 'RU5I', filename: 'enh_1.png' } },
    'POST /api/brisquel/upscale': { json: { result_b64: 'VVA=', filename: 'up_1.png' } },
    'POST /api/upload/image': { json: { upload_id: 'u1', path: 'uploads/u1.png', filename: 'u1.png', original_name: 'My still.png' } },
    'POST /api/upload/video': { json: { upload_id: 'u2', path: 'uploads/u2.mp4', filename: 'u2.mp4', original_name: 'My clip.mp4' } },
    'POST /api/queue/video-enhance': () => ({ json: { id: `v${++jobs}`, mode: 'quimbel', status: 'pending' } }),
    ...over,
  });
}

beforeEach(() => {
  localStorage.clear();
  jobs = 0;
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  useQueueStore.setState({ items: [], outputs: OUTPUTS as never });
  serve();
});

const mount = () =>
  render(
    <>
      <ToastHost />
      <EnhancePanel />
    </>,
  );
const compare = () => useUiStore.getState().quimbelCompare;
const sentTo = (path: string) => net.sent('POST', path).map((r) => r.body);

describe('hand-over', () => {
  it.each([
    ['a picture while the video side shows', 'video', 'still.png', 'image', 'enhance-image-source'],
    ['a video while the image side shows', 'image', 'clip.mp4', 'video', 'enhance-video-source'],
  ] as const)('%s switches sides, takes the file and clears the old comparison', async (_n, from, name, to, testId) => {
    useUiStore.setState({ quimbelSubMode: from, quimbelCompare: { sourceUrl: 'old', resultUrl: 'old2' } });
    mount();
    act(() => useUiStore.getState().setQuimbelSourceFilename(name));
    expect(useUiStore.getState()).toMatchObject({ quimbelSubMode: to, quimbelSourceFilename: null, quimbelCompare: null });
    expect(screen.getByTestId(testId)).toHaveTextContent(name);
  });

  it.each([
    ['a video', () => uploadVideo(new File(['v'], 'My clip.mp4')), 'My clip.mp4', 'enhance-video-source'],
    ['a picture', () => uploadImage(new File(['p'], 'My still.png')), 'My still.png', 'enhance-image-source'],
  ])('%s dropped on the canvas shows the name it was uploaded under', async (_n, upload, shown, testId) => {
    mount();
    const stored = (await upload()).filename;
    act(() => useUiStore.getState().setQuimbelSourceFilename(stored));
    expect(screen.getByTestId(testId)).toHaveTextContent(shown);
    expect(screen.getByTestId(testId)).not.toHaveTextContent(stored);
  });
});

it.each([
  ['image', 'enhance-image-file'],
  ['video', 'enhance-video-file'],
] as const)('the %s side: Upload is a button the keyboard reaches', async (side, testId) => {
  useUiStore.setState({ quimbelSubMode: side });
  mount();
  const opened = vi.spyOn(screen.getByTestId<HTMLInputElement>(testId), 'click');
  const upload = screen.getByRole('button', { name: 'Upload' });
  upload.focus();
  await userEvent.keyboard('{Enter}');
  expect(opened).toHaveBeenCalledTimes(1);
});

describe('image', () => {
  it('enhances a gallery picture by name, then undo and redo move the comparison', async () => {
    useUiStore.setState({ quimbelSubMode: 'image', quimbelSourceFilename: 'still.png' });
    mount();
    await userEvent.click(screen.getByRole('button', { name: 'Enhance Details' }));
    expect(await screen.findByText('Enhanced saved: enh_1.png')).toBeInTheDocument();
    expect(sentTo('/api/brisquel/enhance')).toEqual([{ source_filename: 'still.png', strength: 7 }]);
    await userEvent.click(screen.getByRole('button', { name: 'HD' }));
    await screen.findByText('Upscaled to HD: up_1.png');
    expect(compare()?.resultUrl).toBe('data:image/png;base64,VVA=');
    await userEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(compare()?.resultUrl).toBe('data:image/png;base64,RU5I');
    await userEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(compare()).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Redo' }));
    expect(compare()?.sourceUrl).toMatch(/\/outputs\/still\.png$/);
  });

  it('sends an upload as base64 without the data-URL prefix', async () => {
    useUiStore.setState({ quimbelSubMode: 'image' });
    mount();
    await userEvent.upload(screen.getByTestId('enhance-image-file'), pngFile('mine.png'));
    await screen.findByText('Image uploaded');
    await userEvent.click(screen.getByRole('button', { name: '2K' }));
    await screen.findByText('Upscaled to 2K: up_1.png');
    expect(sentTo('/api/brisquel/upscale')).toEqual([{ image_b64: ONE_PIXEL_PNG, target: '2K' }]);
  });

  it('shows a failure inline and keeps the strength it was given', async () => {
    serve({ 'POST /api/brisquel/enhance': { status: 500, json: { detail: 'enhancer crashed' } } });
    useUiStore.setState({ quimbelSubMode: 'image', quimbelSourceFilename: 'still.png' });
    mount();
    await userEvent.click(screen.getByRole('button', { name: 'Soft' }));
    expect(localStorage.getItem('ostrelo_enhance_strength')).toBe('4');
    await userEvent.click(screen.getByRole('button', { name: 'Enhance Details' }));
    expect(await screen.findByText('enhancer crashed')).toBeInTheDocument();
    expect(sentTo('/api/brisquel/enhance')).toEqual([{ source_filename: 'still.png', strength: 4 }]);
  });

  it('leaving the panel takes its comparison along; an answer after leaving shows nothing', async () => {
    useUiStore.setState({ quimbelSubMode: 'image', quimbelSourceFilename: 'still.png' });
    const first = mount();
    await userEvent.click(screen.getByRole('button', { name: 'Enhance Details' }));
    await screen.findByText('Enhanced saved: enh_1.png');
    let answer: (r: Reply) => void = () => undefined;
    net.route('POST /api/brisquel/upscale', () => new Promise<Reply>((r) => (answer = r)));
    await userEvent.click(screen.getByRole('button', { name: 'HD' }));
    await waitFor(() => expect(sentTo('/api/brisquel/upscale')).toHaveLength(1));
    first.unmount();
    expect(compare()).toBeNull();
    answer({ json: { result_b64: 'TEFURQ==' } });
    await new Promise((r) => setTimeout(r, 0));
    expect(compare()).toBeNull();
  });

  it('an undo pressed while a request runs is not reverted by its answer', async () => {
    useUiStore.setState({ quimbelSubMode: 'image', quimbelSourceFilename: 'still.png' });
    mount();
    await userEvent.click(screen.getByRole('button', { name: 'Enhance Details' }));
    await screen.findByText('Enhanced saved: enh_1.png');
    let answer: (r: Reply) => void = () => undefined;
    net.route('POST /api/brisquel/upscale', () => new Promise<Reply>((r) => (answer = r)));
    await userEvent.click(screen.getByRole('button', { name: 'HD' }));
    await waitFor(() => expect(sentTo('/api/brisquel/upscale')).toHaveLength(1));
    await userEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(compare()).toBeNull();
    answer({ json: { result_b64: 'VVA=', filename: 'up_1.png' } });
    await screen.findByText('Upscaled to HD: up_1.png');
    // The answer lands on the history as it is now: the undone result stays undone.
    await userEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(compare()).toBeNull();
    expect(screen.getByRole('button', { name: 'Undo' })).toBeDisabled();
  });

  it('refuses a dropped file that is not a picture, naming it, and sends nothing', async () => {
    useUiStore.setState({ quimbelSubMode: 'image' });
    mount();
    fireEvent.drop(screen.getByTestId('image-drop'), { dataTransfer: { files: [new File(['x'], 'a.mp4', { type: 'video/mp4' })] } });
    await screen.findByText('a.mp4 is not a picture the studio reads: PNG, JPEG, GIF or WebP');
    expect(net.sent('POST', '/api/upload/image')).toEqual([]);
  });
});

describe('video chain in the panel', () => {
  const generate = async () => {
    await userEvent.click(screen.getByRole('button', { name: /^Generate/ }));
    await screen.findByText('Creative upscale queued');
  };
  const finish = () =>
    act(() => useQueueStore.getState().updateItem({ id: 'v1', mode: 'quimbel', status: 'complete', video_url: '/api/outputs/enh.mp4' }));

  it('an uploaded video is shown by its own name and sent by its stored one', async () => {
    useUiStore.setState({ quimbelSubMode: 'video' });
    mount();
    await userEvent.upload(screen.getByTestId('enhance-video-file'), new File(['v'], 'My clip.mp4', { type: 'video/mp4' }));
    await screen.findByText('Video uploaded');
    expect(screen.getByTestId('enhance-video-source')).toHaveTextContent('My clip.mp4');
    await generate();
    expect(sentTo('/api/queue/video-enhance')).toEqual([{ strength: 5, source_video_id: 'u2.mp4' }]);
    finish();
    await waitFor(() => expect(compare()?.sourceUrl).toMatch(/\/outputs\/u2\.mp4$/));
  });

  it('shows the comparison of a finished chain while the video side shows', async () => {
    useUiStore.setState({ quimbelSubMode: 'video', quimbelSourceFilename: 'clip.mp4' });
    mount();
    await generate();
    finish();
    await waitFor(() => expect(compare()?.resultUrl).toMatch(/\/outputs\/enh\.mp4$/));
    expect(compare()?.sourceUrl).toMatch(/\/outputs\/clip\.mp4$/);
  });

  it.each([
    ['the panel is left', (view: ReturnType<typeof mount>) => view.unmount()],
    ['the image side is chosen', () => fireEvent.click(screen.getByRole('tab', { name: 'Image' }))],
  ])('when %s, the chain runs on but its comparison goes with the source', async (_n, leave) => {
    useUiStore.setState({ quimbelSubMode: 'video', quimbelSourceFilename: 'clip.mp4' });
    const view = mount();
    await generate();
    act(() => leave(view));
    finish();
    await new Promise((r) => setTimeout(r, 0));
    expect(compare()).toBeNull();
    expect(useQueueStore.getState().items.find((i) => i.id === 'v1')?.status).toBe('complete');
  });

  it('leaving takes a shown comparison along, and the running flag stays', async () => {
    useUiStore.setState({ quimbelSubMode: 'video', quimbelSourceFilename: 'clip.mp4' });
    const first = mount();
    await generate();
    finish();
    await waitFor(() => expect(compare()).not.toBeNull());
    first.unmount();
    expect(compare()).toBeNull();

    let answer: (r: Reply) => void = () => undefined;
    net.route('POST /api/queue/video-enhance', () => new Promise<Reply>((r) => (answer = r)));
    useUiStore.setState({ quimbelSourceFilename: 'clip.mp4' });
    const second = mount();
    await userEvent.click(screen.getByRole('button', { name: /^Generate/ }));
    second.unmount();
    mount();
    expect(screen.getByRole('button', { name: 'Processing…' })).toBeDisabled();
    await act(async () => answer({ json: { id: 'v2', mode: 'quimbel', status: 'pending' } }));
  });
});
