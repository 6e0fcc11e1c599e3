import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { receivers } from '../../app/receivers';
import { ToastHost } from '../../shell/feedback';
import { useQueueStore, useUiStore } from '../../shell/stores';
import { installFakeServer, type Answer, type FakeServer } from '../../test/fakeServer';
import { dropIntoRetexture } from './retextureInbox';
import { RetexturePanel } from './RetexturePanel';

const PRESETS = {
  presets: [
    {
      key: 'recolour',
      name: 'Recolour',
      category: 'Colour',
      parameters: [{ name: 'color', type: 'color', label: 'Target colour', default: '#d4915a' }],
    },
    { key: 'anime_look', name: 'Anime Look', category: 'Stylise', prompt_sample: 'anime style, clean lines' },
  ],
  categories: ['Stylise', 'Colour'],
};
const VIDEOS = [
  { filename: 'clip.mp4', type: 'video' },
  { filename: 'other.mp4', type: 'video' },
];

let net: FakeServer;
function serve(over: Record<string, Answer> = {}) {
  net = installFakeServer({
    'GET /api/velunt/presets': { json: PRESETS },
    'GET /api/video-info': { json: { duration: 10 } },
    'POST /api/upload/video': { json: { upload_id: 'u1', path: 'uploads/u1.mp4', filename: 'u1.mp4', original_name: 'mine.mp4' } },
    'POST /api/velunt/queue': { json: { id: 'r1' } },
    'POST /api/lofte-edit/queue': { json: { id: 'e1' } },
    ...over,
  });
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  useQueueStore.setState({ items: [], outputs: VIDEOS as never });
  serve();
});

const mount = async () => {
  render(
    <>
      <ToastHost />
      <RetexturePanel />
    </>,
  );
  await screen.findByRole('button', { name: 'Anime Look' });
};
const source = () => screen.queryByTestId('retexture-source')?.textContent ?? null;
const veluntBodies = () => net.sent('POST', '/api/velunt/queue').map((r) => r.body as Record<string, unknown>);
const generate = () => screen.getByRole('button', { name: /retexture\.generate|Generating/ });

const sendToRetexture = (name: string) => {
  const ui = useUiStore.getState();
  receivers({ ui, loadRetouchImage: () => undefined, sound: { setFoleyVideo: () => undefined, setSubMode: () => undefined } }).retexture(
    name,
    'video',
  );
};

it("the source's Upload is a button the keyboard reaches", async () => {
  await mount();
  const opened = vi.spyOn(screen.getByTestId<HTMLInputElement>('retexture-file'), 'click');
  screen.getByRole('button', { name: 'Upload' }).focus();
  await userEvent.keyboard('{Enter}');
  expect(opened).toHaveBeenCalledTimes(1);
});

describe('hand-over', () => {
  it.each<[string, (pickOther: () => Promise<void>) => Promise<void>, string]>([
    [
      'the same file sent twice, with another picked between',
      async (pickOther) => {
        act(() => sendToRetexture('clip.mp4'));
        await pickOther();
        act(() => sendToRetexture('clip.mp4'));
      },
      'clip.mp4',
    ],
    [
      'another file sent while one is chosen',
      async () => {
        act(() => sendToRetexture('clip.mp4'));
        act(() => sendToRetexture('other.mp4'));
      },
      'other.mp4',
    ],
    [
      'a video dropped on the canvas',
      async (pickOther) => {
        await pickOther();
        act(() => dropIntoRetexture({ path: 'uploads/drop.mp4', name: 'drop.mp4' }));
      },
      'drop.mp4',
    ],
  ])('%s becomes the source', async (_name, run, expected) => {
    await mount();
    const pickOther = async () => {
      await userEvent.click(screen.getByRole('button', { name: 'From Gallery' }));
      await userEvent.click(within(screen.getByRole('dialog', { name: 'Select Video' })).getByTitle('other.mp4'));
      expect(source()).toBe('other.mp4');
    };
    await run(pickOther);
    expect(source()).toBe(expected);
  });

  it('takes a drop made before the panel mounted, and sends its upload path', async () => {
    dropIntoRetexture({ path: 'uploads/drop.mp4', name: 'drop.mp4' });
    await mount();
    await userEvent.click(generate());
    await screen.findByText('Retexture job queued');
    expect(veluntBodies()[0]).toMatchObject({ video_path: 'uploads/drop.mp4', preset: 'anime_look' });
  });

  it('takes a video selected before mount, and ignores a selected picture', async () => {
    useUiStore.setState({ selectedOutputFilename: 'clip.mp4' });
    await mount();
    expect(source()).toBe('clip.mp4');
    act(() => useUiStore.getState().selectOutput('still.png'));
    expect(source()).toBe('clip.mp4');
  });
});

describe('source and trim', () => {
  it('makes an upload the source only once its trim is confirmed, shown by its own name, and queues the trim', async () => {
    await mount();
    await userEvent.upload(screen.getByTestId('retexture-file'), new File(['v'], 'mine.mp4', { type: 'video/mp4' }));
    const dialog = await screen.findByRole('dialog', { name: 'Trim Video' });
    expect(net.sent('GET', '/api/video-info')[0].query.get('path')).toBe('uploads/u1.mp4');
    expect(source()).toBeNull();
    await userEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    expect(source()).toBe('mine.mp4');
    expect(screen.getByTestId('trim-row')).toHaveTextContent('0.0s — 10.0s');
    await userEvent.click(generate());
    await screen.findByText('Retexture job queued');
    expect(veluntBodies()[0]).toMatchObject({ video_path: 'uploads/u1.mp4', trim_start: 0, trim_end: 10 });
  });

  it('cancelling the trim dialog after a trim leaves the whole video', async () => {
    useUiStore.setState({ selectedOutputFilename: 'clip.mp4' });
    await mount();
    await userEvent.click(screen.getByRole('button', { name: 'Trim' }));
    await userEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Confirm' }));
    await userEvent.click(screen.getByRole('button', { name: 'Edit' }));
    expect(net.sent('GET', '/api/video-info').at(-1)?.query.get('path')).toBe('clip.mp4');
    await userEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Cancel' }));
    expect(screen.getByTestId('trim-row')).toHaveTextContent('Full video');
    await userEvent.click(generate());
    await screen.findByText('Retexture job queued');
    expect(veluntBodies()[0]).toMatchObject({ video_path: 'generations/clip.mp4', trim_start: null, trim_end: null });
  });

  it('picking the chosen video again clears the choice', async () => {
    useUiStore.setState({ selectedOutputFilename: 'clip.mp4' });
    await mount();
    await userEvent.click(screen.getByRole('button', { name: 'From Gallery' }));
    await userEvent.click(within(screen.getByRole('dialog', { name: 'Select Video' })).getByTitle('clip.mp4'));
    expect(source()).toBeNull();
    expect(generate()).toBeDisabled();
  });
});

describe('presets and submission', () => {
  it('shows the default in the swatch until the typed colour is whole', async () => {
    useUiStore.setState({ selectedOutputFilename: 'clip.mp4' });
    await mount();
    await userEvent.selectOptions(screen.getByLabelText('Category'), 'Colour');
    await userEvent.click(screen.getByRole('button', { name: 'Recolour' }));
    const text = screen.getByLabelText('Target colour');
    // The field never goes empty: typing over the whole text starts again from "#".
    await userEvent.type(text, '#12G', { initialSelectionStart: 0, initialSelectionEnd: 7 });
    expect(text).toHaveValue('#12');
    expect(screen.getByLabelText('Target colour swatch')).toHaveValue('#d4915a');
    await userEvent.click(generate());
    await screen.findByText('Retexture job queued');
    expect(veluntBodies()[0].parameters).toEqual({ color: '#d4915a' });
  });

  it('copies the preset sample into the prompt with "Use"', async () => {
    await mount();
    await userEvent.click(screen.getByRole('button', { name: 'Prompt sample' }));
    await userEvent.click(screen.getByRole('button', { name: 'Use' }));
    expect(screen.getByLabelText('Prompt')).toHaveValue('anime style, clean lines');
  });

  it('queues a contextual edit and keeps the fields after a refused one', async () => {
    serve({ 'POST /api/lofte-edit/queue': { status: 422, json: { detail: 'validation failed' } } });
    useUiStore.setState({ selectedOutputFilename: 'clip.mp4' });
    await mount();
    await userEvent.click(screen.getByRole('tab', { name: 'Contextual Edit' }));
    expect(generate()).toBeDisabled();
    await userEvent.type(screen.getByLabelText('Instruction'), 'make it snow');
    await userEvent.click(generate());
    expect(await screen.findByText('validation failed')).toBeInTheDocument();
    expect(net.sent('POST', '/api/lofte-edit/queue')[0].body).toEqual({
      video_path: 'generations/clip.mp4',
      prompt: 'make it snow',
      seed: 42,
      trim_start: null,
      trim_end: null,
    });
    expect(screen.getByLabelText('Instruction')).toHaveValue('make it snow');
  });

  it('counts waiting jobs on the button, not finished ones', async () => {
    const item = (id: string, status: string) => ({ id, mode: 'image', status });
    useQueueStore.setState({
      items: [
        item('a', 'pending'),
        item('b', 'image_done'),
        ...['c', 'd', 'e', 'f', 'g', 'h'].map((id) => item(id, 'video_generating')),
      ] as never,
    });
    await mount();
    expect(generate()).toHaveTextContent('retexture.generate · 5+ queued');
  });

  it('says when the presets cannot be loaded', async () => {
    serve({ 'GET /api/velunt/presets': { status: 500, json: { detail: 'down' } } });
    render(
      <>
        <ToastHost />
        <RetexturePanel />
      </>,
    );
    expect(await screen.findByText('Failed to load Retexture presets')).toBeInTheDocument();
  });
});

it('needs a video', async () => {
  await mount();
  await waitFor(() => expect(generate()).toBeDisabled());
});
