import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { QueueItem, StyleEntry } from '../../shell/api/types';
import { ToastHost } from '../../shell/feedback';
import { useQueueStore, useSettingsStore, useUiStore } from '../../shell/stores';
import { useCharacterStore, type Character } from '../../characters';
import { ImaginePanel } from './ImaginePanel';
import { installFakeServer, type FakeServer } from '../../test/fakeServer';

// The guide is drawn with the composer, so its draws count the composer's.
const composerDraws = vi.hoisted(() => ({ count: 0 }));
vi.mock(import('./ImagineGuide'), async (original) => {
  const { ImagineGuide } = await original();
  return {
    ImagineGuide: () => {
      composerDraws.count++;
      return ImagineGuide();
    },
  };
});

const STYLES: StyleEntry[] = [
  { key: 'default', name: 'Default', category: 'Base' },
  { key: 'klein_default', name: 'Klein Default', category: 'Base' },
  { key: 'noir', name: 'Film Noir', category: 'Film', strength: 0.8, prompt_sample: 'a rainy alley', trigger_words: ['noir'] },
  { key: 'custom_ink', name: 'Ink Poster', category: 'Your Styles', strength: 0.65 },
];

const withRef = (id: string, name: string): Character => ({
  character_id: id,
  name,
  description: '',
  tags: [],
  style: 'realistic',
  handle: '',
  references: [{ type: 'front', url: `/api/outputs/${id}.png`, shot_number: 1 }],
});

let net: FakeServer;
let jobs = 0;

beforeEach(() => {
  localStorage.clear();
  jobs = 0;
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  useSettingsStore.setState({
    enhancePrompt: true,
    language: 'en',
    imageModel: 'z-image',
    defaultStyle: 'default',
    defaultAspectRatio: '9:16',
  });
  useQueueStore.setState({
    items: [],
    styles: [],
    styleCategories: [],
    imageModels: [
      { key: 'z-image', name: 'Z-Image' },
      { key: 'klein-9b', name: 'Klein' },
    ],
  });
  useUiStore.setState({ reusePayload: null });
  useCharacterStore.setState({ characters: [] });
  net = installFakeServer({
    'GET /api/styles': { json: { styles: STYLES, categories: ['Base', 'Film', 'Your Styles'] } },
    'GET /api/orbek/characters': { json: { characters: [withRef('c1', 'Mira Vale'), withRef('c2', 'Red Fox')] } },
    'POST /api/queue/image': () => ({ json: { id: `job${++jobs}`, mode: 'image', status: 'pending' } }),
    'PATCH /api/civitai/installed/custom_ink/strength': { json: { ok: true } },
    'PATCH /api/styles/noir/strength': { json: { ok: true } },
  });
});
afterEach(() => vi.unstubAllGlobals());

async function mount() {
  render(
    <>
      <ToastHost />
      <ImaginePanel />
    </>,
  );
  await screen.findByText('Ink Poster');
  await screen.findByTitle('Mira Vale');
}

async function writeInBuilder(text: string, keys = '') {
  await userEvent.click(screen.getByText('imagine.prompt.builder'));
  await userEvent.click(screen.getByText('[Subject]'));
  await userEvent.type(screen.getByLabelText('Subject'), `${text}${keys || '{Enter}'}`);
}

const angle = (name: string) => within(screen.getByRole('group', { name: 'imagine.cameraAngle' })).getByRole('button', { name });
const jobBodies = () => net.sent('POST', '/api/queue/image').map((r) => r.body as Record<string, unknown>);

describe('Imagine panel', () => {
  it('Ctrl+Enter in the builder queues exactly one job with the typed text', async () => {
    await mount();
    await writeInBuilder('a lighthouse', '{Control>}{Enter}{/Control}');
    await screen.findByText('Added to queue');
    expect(jobBodies()).toEqual([
      { prompt: 'a lighthouse', style: 'default', aspect_ratio: '9:16', model: 'z-image', enhance: true, language: 'en' },
    ]);
  });

  it('characters with z-image switch to Klein first and queue nothing; the next press queues both', async () => {
    await mount();
    await writeInBuilder('two friends');
    await userEvent.click(screen.getByTitle('Mira Vale'));
    await userEvent.click(screen.getByTitle('Red Fox'));
    await userEvent.click(screen.getByRole('button', { name: /imagine\.generate/ }));
    await screen.findByText('Character references require Klein. Switched to Flux.2 - Klein (9B).');
    expect(jobBodies()).toEqual([]);
    expect(useSettingsStore.getState().imageModel).toBe('klein-9b');
    expect(net.all().some((r) => r.path === '/api/styles' && r.method === 'GET')).toBe(true);
    await userEvent.click(screen.getByRole('button', { name: /imagine\.generate/ }));
    await screen.findByText('Added to queue');
    expect(jobBodies()[0]).toMatchObject({ model: 'klein-9b', style: 'klein_default', character_ids: ['c1', 'c2'] });
    // The selection is cleared after a successful submit.
    expect(screen.getByTitle('Mira Vale')).toHaveAttribute('aria-pressed', 'false');
  });

  it.each<[string, string, number | undefined, string | null]>([
    ['42', '42', 42, null],
    ['', '', undefined, null],
    ['0042', '42', 42, null],
    // What the field cannot send is kept out as it is typed, with a word.
    ['-5', '5', 5, 'A seed is a whole number from 0 to 9007199254740991'],
    ['1e5', '15', 15, 'A seed is a whole number from 0 to 9007199254740991'],
    ['9007199254740993', '9007199254740991', 9007199254740991, '9007199254740991 is the largest seed'],
    ['99999999999999999999999', '9007199254740991', 9007199254740991, '9007199254740991 is the largest seed'],
  ])('a seed typed as %j shows %j and sends %j', async (typed, shown, sent, note) => {
    await mount();
    await writeInBuilder('a cat');
    if (typed) await userEvent.type(screen.getByLabelText('imagine.seed'), typed);
    expect(screen.getByLabelText('imagine.seed')).toHaveValue(shown);
    expect(screen.queryByRole('status')?.textContent ?? null).toBe(note);
    await userEvent.click(screen.getByRole('button', { name: /imagine\.generate/ }));
    await screen.findByText('Added to queue');
    expect(jobBodies()[0].seed).toBe(sent);
    expect(screen.getByLabelText('imagine.seed')).toHaveValue(shown);
  });

  it('a pasted seed that is not a whole number leaves the field as it was', async () => {
    await mount();
    const field = screen.getByLabelText('imagine.seed');
    await userEvent.type(field, '7');
    await userEvent.click(field);
    await userEvent.paste('1.5');
    expect(field).toHaveValue('7');
    expect(screen.getByRole('status')).toHaveTextContent('A seed is a whole number');
    await userEvent.click(screen.getByRole('button', { name: 'common.random' }));
    expect(field).toHaveValue('');
    expect(screen.queryByRole('status')).toBeNull();
  });

  it.each([
    ['Ink Poster', 'PATCH /api/civitai/installed/custom_ink/strength', 0.65],
    ['Film Noir', 'PATCH /api/styles/noir/strength', 0.8],
  ])('the strength editor of %s starts from its strength, so OK keeps it', async (name, route, strength) => {
    await mount();
    const card = screen.getByTitle(name).closest('[data-style-key]') as HTMLElement;
    await userEvent.click(within(card).getByTitle('Edit LoRA strength'));
    expect(within(card).getByText(strength.toFixed(2))).toBeInTheDocument();
    await userEvent.click(within(card).getByText('OK'));
    const [method, path] = route.split(' ');
    await vi.waitFor(() => expect(net.sent(method, path).map((r) => r.body)).toEqual([{ strength }]));
  });

  it('"Auto" shows only with enhancement on; turning it off from Auto selects Default, and neither is sent', async () => {
    await mount();
    await userEvent.click(angle('Auto'));
    await userEvent.click(screen.getByRole('switch'));
    expect(within(screen.getByRole('group', { name: 'imagine.cameraAngle' })).queryByRole('button', { name: 'Auto' })).toBeNull();
    expect(angle('Default')).toHaveAttribute('aria-pressed', 'true');
    await writeInBuilder('a dune');
    await userEvent.click(screen.getByRole('button', { name: /imagine\.generate/ }));
    await screen.findByText('Added to queue');
    expect(jobBodies()[0]).not.toHaveProperty('camera_angle');
    expect(jobBodies()[0].enhance).toBe(false);
  });

  it('a reuse payload with only a prompt keeps style and ratio and resets the angle', async () => {
    await mount();
    await userEvent.click(angle('Wide'));
    act(() => useUiStore.getState().setReusePayload({ mode: 'image', prompt: 'an old barn' }));
    await vi.waitFor(() => expect(useUiStore.getState().reusePayload).toBeNull());
    expect(angle('Default')).toHaveAttribute('aria-pressed', 'true');
    await userEvent.click(screen.getByRole('button', { name: /imagine\.generate/ }));
    await screen.findByText('Added to queue');
    expect(jobBodies()[0]).toMatchObject({ prompt: 'an old barn', style: 'default', aspect_ratio: '9:16' });
  });

  it('lists load at mount and again once the server reports ready', async () => {
    useUiStore.setState({ appReady: false });
    await mount();
    const loads = () => net.sent('GET', '/api/styles').length + net.sent('GET', '/api/orbek/characters').length;
    expect(loads()).toBe(2);
    act(() => useUiStore.setState({ appReady: true }));
    await vi.waitFor(() => expect(loads()).toBe(4));
  });

  it('is not drawn again as jobs arrive and run; the button counts them up to "5+"', async () => {
    render(<ImaginePanel />);
    await screen.findByText('Ink Poster');
    await screen.findByTitle('Mira Vale');
    const job = (id: string, step: number): QueueItem => ({
      id,
      mode: 'image',
      status: 'image_generating',
      progress: { step, total_steps: 20 },
    });
    const button = () => screen.getByRole('button', { name: /imagine\.generate/ });
    expect(button()).not.toHaveTextContent('·');
    composerDraws.count = 0;
    act(() => useQueueStore.getState().updateItems([job('a', 1), job('b', 1)]));
    expect(button()).toHaveTextContent('· 2');
    for (let step = 2; step < 12; step++) act(() => useQueueStore.getState().updateItems([job('a', step), job('b', step)]));
    act(() => useQueueStore.getState().updateItem({ id: 'c', mode: 'video', status: 'pending' }));
    expect(button()).toHaveTextContent('· 3');
    act(() => useQueueStore.getState().updateItems(['d', 'e', 'f', 'g'].map((id) => job(id, 1))));
    expect(button()).toHaveTextContent('· 5+');
    act(() =>
      useQueueStore.getState().updateItems(['a', 'b', 'c', 'd', 'e', 'f', 'g'].map((id) => ({ ...job(id, 20), status: 'complete' }))),
    );
    expect(button()).not.toHaveTextContent('·');
    expect(composerDraws.count).toBe(0);
  });

  it('a queue failure shows the worded error and keeps the prompt', async () => {
    net = installFakeServer({
      'GET /api/styles': { json: { styles: STYLES, categories: [] } },
      'GET /api/orbek/characters': { json: { characters: [withRef('c1', 'Mira Vale')] } },
      'POST /api/queue/image': { status: 500, json: { detail: 'CUDA out of memory' } },
    });
    await mount();
    await writeInBuilder('a storm');
    await userEvent.click(screen.getByRole('button', { name: /imagine\.generate/ }));
    await screen.findByText('Out of GPU memory — try a smaller resolution or close other apps: CUDA out of memory');
    expect(screen.getByText('a storm')).toBeInTheDocument();
  });
});
