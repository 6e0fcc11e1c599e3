import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastHost } from '../../shell/feedback';
import { useQueueStore, useSettingsStore, useUiStore } from '../../shell/stores';
import { AnimatePanel } from './AnimatePanel';
import { installFakeServer, type Answer, type FakeServer } from '../../test/fakeServer';
import { pngFile } from '../../test/pictureFiles';

const OUTPUTS = [
  { filename: 'img_a.png', type: 'image' },
  { filename: 'vid_a.mp4', type: 'video' },
  { filename: 'song.wav', type: 'audio' },
];

let net: FakeServer;

function routes(over: Record<string, Answer> = {}) {
  return installFakeServer({
    'GET /api/outputs': { json: { outputs: OUTPUTS } },
    'POST /api/upload/image': { json: { upload_id: 'up_img', path: 'uploads/up_img.png', filename: 'up_img.png' } },
    'POST /api/upload/video': {
      json: { upload_id: 'up_vid', path: 'uploads/up_vid.mp4', filename: 'up_vid.mp4', original_name: 'Beach walk.mp4' },
    },
    'POST /api/queue/video': { json: { id: 'v1', mode: 'video', status: 'pending' } },
    'POST /api/lofte-edit/queue': { json: { id: 'e1', mode: 'lofte_edit', status: 'pending' } },
    ...over,
  });
}

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: () => 'blob:local' }));
  useSettingsStore.setState({ enhancePrompt: true, videoMode: 'fast' });
  useQueueStore.setState({ items: [], outputs: [] });
  useUiStore.setState({ reusePayload: null });
  net = routes();
});
afterEach(() => vi.unstubAllGlobals());

const mount = () =>
  render(
    <>
      <ToastHost />
      <AnimatePanel />
    </>,
  );
const generate = () => screen.getByRole('button', { name: /animate\.generate|Generating/ });
const pipeline = (name: string) => userEvent.click(screen.getByRole('tab', { name }));
const videoBodies = () => net.sent('POST', '/api/queue/video').map((r) => r.body as Record<string, unknown>);

async function uploadFirstFrame() {
  const file = pngFile('frame.png');
  await userEvent.upload(screen.getByTestId('file-first'), file);
  await screen.findByText('Image uploaded');
}

describe('a refused upload', () => {
  it("says what to change in the refusal's own words", async () => {
    const reason = 'frame.png is too large (20000x20000)';
    net = routes({ 'POST /api/upload/image': { status: 400, json: { detail: reason } } });
    mount();
    await userEvent.upload(screen.getByTestId('file-first'), pngFile('frame.png'));
    expect(await screen.findByText(reason)).toBeInTheDocument();
    expect(screen.queryByText(/Technical error/)).toBeNull();
  });

  it('a file that is no picture is refused before it is sent, naming it', async () => {
    net = routes({});
    mount();
    await userEvent.upload(screen.getByTestId('file-first'), new File(['notes'], 'notes.png', { type: 'image/png' }));
    expect(await screen.findByText('notes.png is not a picture the studio reads: PNG, JPEG, GIF or WebP')).toBeInTheDocument();
    expect(net.sent('POST', '/api/upload/image')).toHaveLength(0);
  });

  it('a failure without a reason keeps the wording', async () => {
    net = routes({ 'POST /api/upload/image': { status: 500, json: {} } });
    mount();
    await userEvent.upload(screen.getByTestId('file-first'), pngFile('frame.png'));
    expect(await screen.findByText('Technical error — review logs')).toBeInTheDocument();
  });
});

async function pickFromGallery(slot: 'first' | 'last', filename: string) {
  await userEvent.click(screen.getByTestId(`frame-slot-${slot}`));
  await userEvent.click(screen.getByRole('menuitem', { name: 'Gallery' }));
  await userEvent.click(await screen.findByTitle(filename));
}

describe('Animate panel', () => {
  it('i2v needs a first frame; then an empty prompt queues without a ratio', async () => {
    mount();
    await userEvent.type(screen.getByLabelText('Video prompt'), 'waves');
    expect(generate()).toBeDisabled();
    await userEvent.clear(screen.getByLabelText('Video prompt'));
    await uploadFirstFrame();
    await userEvent.click(generate());
    await screen.findByText('Video queued');
    expect(videoBodies()).toEqual([
      { source_image_id: 'up_img', video_prompt: '', enhance: true, duration: 5, fps: 24, video_mode: 'fast' },
    ]);
    expect(useQueueStore.getState().items.map((i) => i.id)).toEqual(['v1']);
  });

  it('t2v sends an empty source, the ratio, and no last frame picked in i2v before', async () => {
    mount();
    await pickFromGallery('last', 'img_a.png');
    await pipeline('Text');
    await userEvent.type(screen.getByLabelText('Video prompt'), 'a storm at sea');
    fireEvent.change(screen.getByLabelText('Aspect ratio'), { target: { value: '8' } });
    await userEvent.click(generate());
    await screen.findByText('Video queued');
    expect(videoBodies()[0]).toMatchObject({ source_image_id: '', video_prompt: 'a storm at sea', aspect_ratio: '9:16' });
    expect(videoBodies()[0]).not.toHaveProperty('last_frame_image_id');
  });

  it.each([
    ['best', 'quality', 'best'],
    ['turbo', 'fast', 'fast'],
  ])('a stored videoMode %s shows %s and sends %s; a2v always sends fast', async (stored, shown, sent) => {
    useSettingsStore.setState({ videoMode: stored });
    mount();
    expect(screen.getByLabelText('Video model')).toHaveValue(shown);
    await pickFromGallery('first', 'img_a.png');
    await userEvent.click(generate());
    await screen.findByText('Video queued');
    expect(videoBodies()[0]).toMatchObject({ source_image_id: 'img_a.png', video_mode: sent });
    await pipeline('Audio');
    await userEvent.click(screen.getByText('From Gallery'));
    await userEvent.click(await screen.findByRole('button', { name: /song\.wav/ }));
    expect(screen.queryByLabelText('Aspect ratio')).toBeNull();
    await userEvent.click(generate());
    await vi.waitFor(() => expect(videoBodies()).toHaveLength(2));
    expect(videoBodies()[1]).toMatchObject({ video_mode: 'fast', audio_file_id: 'song.wav', source_image_id: 'img_a.png' });
    expect(videoBodies()[1]).not.toHaveProperty('aspect_ratio');
  });

  it('v2v shows the text area even after Builder was chosen, and sends the picked video path', async () => {
    mount();
    await userEvent.click(screen.getByText('Builder'));
    await pipeline('Edit');
    await userEvent.click(screen.getAllByText('From Gallery')[0]);
    await userEvent.click(await screen.findByTitle('vid_a.mp4'));
    await userEvent.type(screen.getByLabelText('Video prompt'), '  remove the lamp ');
    await userEvent.click(generate());
    await screen.findByText('Video edit queued');
    expect(net.sent('POST', '/api/lofte-edit/queue').map((r) => r.body)).toEqual([
      { video_path: 'generations/vid_a.mp4', prompt: 'remove the lamp' },
    ]);
    expect(useQueueStore.getState().items).toEqual([]);
  });

  it('an uploaded source video is named as the user named it, and sent by its stored path', async () => {
    mount();
    await pipeline('Edit');
    await userEvent.upload(screen.getByTestId('file-video'), new File(['v'], 'Beach walk.mp4', { type: 'video/mp4' }));
    expect(await screen.findByText('Beach walk.mp4')).toBeInTheDocument();
    expect(screen.queryByText('up_vid.mp4')).toBeNull();
    await userEvent.type(screen.getByLabelText('Video prompt'), 'snow');
    await userEvent.click(generate());
    await screen.findByText('Video edit queued');
    expect(net.sent('POST', '/api/lofte-edit/queue').map((r) => r.body)).toEqual([{ video_path: 'uploads/up_vid.mp4', prompt: 'snow' }]);
  });

  it('Ctrl+Enter pressed twice while the first request runs queues one job', async () => {
    let answered = 0;
    net = routes({
      'POST /api/queue/video': () => ({ json: { id: `v${++answered}`, mode: 'video', status: 'pending' } }),
    });
    mount();
    await pipeline('Text');
    const box = screen.getByLabelText('Video prompt');
    await userEvent.type(box, 'rain');
    fireEvent.keyDown(box, { key: 'Enter', ctrlKey: true });
    fireEvent.keyDown(box, { key: 'Enter', ctrlKey: true });
    await screen.findByText('Video queued');
    expect(videoBodies()).toHaveLength(1);
  });

  it('Generate waits while a frame upload runs', async () => {
    let finish = () => undefined as void;
    net = routes({
      'POST /api/upload/image': () =>
        new Promise((done) => {
          finish = () => done({ json: { upload_id: 'late', path: 'uploads/late.png', filename: 'late.png' } });
        }),
    });
    mount();
    await pickFromGallery('first', 'img_a.png');
    expect(generate()).toBeEnabled();
    await userEvent.upload(screen.getByTestId('file-first'), pngFile('new.png'));
    expect(generate()).toBeDisabled();
    act(() => finish());
    await screen.findByText('Image uploaded');
    expect(generate()).toBeEnabled();
  });

  it.each([
    [0, 'animate.generate'],
    [2, 'animate.generate · 2 queued'],
    [6, 'animate.generate · 5+ queued'],
  ])('with %d unfinished items of any mode the button reads %j', (n, label) => {
    const waiting = Array.from({ length: n }, (_, i) => ({ id: `q${i}`, mode: i % 2 ? 'image' : 'harnoval', status: 'pending' as const }));
    useQueueStore.setState({
      items: [...waiting, { id: 'done', mode: 'video', status: 'complete' }, { id: 'img', mode: 'image', status: 'image_done' }],
    });
    mount();
    expect(generate()).toHaveTextContent(label);
  });

  it('clicking the chosen movement again clears it, and the builder Camera chip follows', async () => {
    mount();
    await userEvent.click(screen.getByText('Builder'));
    await userEvent.click(screen.getByRole('button', { name: 'Orbit' }));
    expect(screen.getByTitle('Controlled by Camera Movement below')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Orbit' }));
    expect(screen.queryByTitle('Controlled by Camera Movement below')).toBeNull();
    expect(screen.getByRole('button', { name: 'Orbit' })).toHaveAttribute('aria-pressed', 'false');
  });

  it('a reuse payload with a source file starts i2v on that frame with its prompt', async () => {
    useUiStore.setState({ reusePayload: { mode: 'video', prompt: 'slow pan', source_filename: 'img_a.png' } });
    mount();
    await vi.waitFor(() => expect(useUiStore.getState().reusePayload).toBeNull());
    expect(screen.getByLabelText('Video prompt')).toHaveValue('slow pan');
    expect(within(screen.getByTestId('frame-slot-first')).getByRole('img')).toHaveAttribute(
      'src',
      'http://localhost:8000/api/outputs/img_a.png',
    );
    await userEvent.click(generate());
    await screen.findByText('Video queued');
    expect(videoBodies()[0]).toMatchObject({ source_image_id: 'img_a.png', video_prompt: 'slow pan' });
  });

  it('a text file dropped on a slot is refused in words and not sent; of two images the first is uploaded', async () => {
    mount();
    const slot = screen.getByTestId('frame-slot-first');
    fireEvent.drop(slot, { dataTransfer: { files: [new File(['t'], 'notes.txt', { type: 'text/plain' })] } });
    await screen.findByText('notes.txt is not a picture the studio reads: PNG, JPEG, GIF or WebP');
    expect(net.sent('POST', '/api/upload/image')).toHaveLength(0);
    const a = pngFile('a.png');
    fireEvent.drop(slot, { dataTransfer: { files: [a, pngFile('b.png')] } });
    await screen.findByText('Image uploaded');
    const uploads = net.sent('POST', '/api/upload/image');
    expect(uploads).toHaveLength(1);
    expect((uploads[0].form!.get('file') as File).name).toBe('a.png');
  });
});
