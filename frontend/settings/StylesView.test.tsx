import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogueStyle, InstalledStyle } from '../shell/api/types';
import { installFakeServer, type FakeServer } from '../test/fakeServer';
import { StylesView } from './StylesView';

const INSTALLED: InstalledStyle = {
  key: 'custom_ink',
  name: 'Ink',
  civitai_id: 1,
  strength: 1,
  size_mb: 120,
  base_model: 'Flux.1 D',
  trigger_words: ['ink', 'wash', 'brush'],
  description: 'Ink <b>wash</b>',
};
const RESULTS: CatalogueStyle[] = [
  { id: 1, name: 'Ink', creator: 'a', download_url: 'u1', installed: false, downloads: 1234, thumbnail_url: '/t/1.png' },
  {
    id: 2,
    name: 'Velvet',
    creator: 'b',
    download_url: 'u2',
    nsfw: true,
    thumbnail_url: '/t/2.png',
    sample_images: [
      { url: '/t/2a.png', prompt: 'first' },
      { url: '/t/2b.png', prompt: 'second' },
    ],
    description: '<p>Soft <img src="x" onerror="window.hacked=1"> light</p><script>window.hacked=2</script>',
  },
];

let server: FakeServer;

beforeEach(() => {
  server = installFakeServer({
    'GET /api/civitai/installed': { json: { items: [INSTALLED] } },
    'GET /api/civitai/search': { json: { results: RESULTS, totalCount: 2 } },
    'PATCH /api/civitai/installed/custom_ink/name': { json: { ok: true } },
    'GET /api/styles': { json: { styles: [] } },
  });
});

afterEach(() => vi.unstubAllGlobals());

async function mount() {
  render(<StylesView />);
  await screen.findByText('Velvet');
}

describe('StylesView', () => {
  it('searches the catalogue only once the installed list has loaded, and marks installed results', async () => {
    let answer: (value: unknown) => void = () => undefined;
    server.route('GET /api/civitai/installed', async () => {
      await new Promise((done) => (answer = done));
      return { json: { items: [INSTALLED] } };
    });
    render(<StylesView />);
    expect(screen.getByText('common.loading')).toBeInTheDocument();
    expect(server.sent('GET', '/api/civitai/search')).toHaveLength(0);
    act(() => answer(undefined));
    const card = (await screen.findByText('Velvet')).closest('article')!.parentElement!.querySelector('[data-style-id="1"]')!;
    expect(within(card as HTMLElement).getByText('styles.installedBadge')).toBeInTheDocument();
    expect(server.sent('GET', '/api/civitai/search')).toHaveLength(1);
  });

  it('searches as the user types, once the typing rests, and the count follows', async () => {
    await mount();
    server.route('GET /api/civitai/search', { json: { results: [RESULTS[1]], totalCount: 1 } });
    const field = screen.getByLabelText('styles.search.placeholder');
    for (const text of ['v', 've', 'vel']) fireEvent.change(field, { target: { value: text } });
    await waitFor(() => expect(server.sent('GET', '/api/civitai/search')).toHaveLength(2));
    expect(String(server.sent('GET', '/api/civitai/search')[1].url)).toContain('vel');
    await waitFor(() => expect(document.querySelector('[data-style-id="1"]')).toBeNull());
    expect(document.querySelector('[data-style-id="2"]')).not.toBeNull();
  });

  it('shows two trigger chips and the count of the rest', async () => {
    await mount();
    const card = screen.getByTestId('installed-styles').querySelector('[data-style-key="custom_ink"]') as HTMLElement;
    expect(within(card).getByText('ink')).toBeInTheDocument();
    expect(within(card).getByText('+1')).toBeInTheDocument();
    expect(within(card).queryByText('brush')).toBeNull();
    expect(within(card).getByText('Flux.2 - Klein (9B)')).toBeInTheDocument();
  });

  it.each([
    [
      'Enter, then the blur of the removed field',
      (field: HTMLElement) =>
        // One batch, as in the browser: the field blurs while React removes it.
        act(() => {
          fireEvent.keyDown(field, { key: 'Enter' });
          fireEvent.blur(field);
        }),
      [{ name: 'Ink Wash' }],
    ],
    ['leaving the field', (field: HTMLElement) => fireEvent.blur(field), [{ name: 'Ink Wash' }]],
    ['Escape', (field: HTMLElement) => fireEvent.keyDown(field, { key: 'Escape' }), []],
  ])('renaming, committed by %s, sends at most one request', async (_, finish, bodies) => {
    await mount();
    fireEvent.click(screen.getByRole('button', { name: 'Rename' }));
    const field = screen.getByLabelText('Style name');
    fireEvent.change(field, { target: { value: ' Ink Wash ' } });
    finish(field);
    await waitFor(() => expect(screen.queryByLabelText('Style name')).toBeNull());
    await new Promise((done) => setTimeout(done, 0));
    expect(server.sent('PATCH', '/api/civitai/installed/custom_ink/name').map((r) => r.body)).toEqual(bodies);
    expect(screen.queryByTestId('installed-detail')).toBeNull();
  });

  it('keeps NSFW pictures blurred in the card and the detail until revealed', async () => {
    await mount();
    const card = document.querySelector('[data-style-id="2"]') as HTMLElement;
    expect(card.querySelector('img')).toHaveAttribute('data-blurred', 'true');
    fireEvent.click(within(card).getByText('Velvet'));
    const detail = await screen.findByTestId('catalogue-detail');
    const pictures = () => [...detail.querySelectorAll('img')];
    expect(pictures().every((img) => img.getAttribute('data-blurred') === 'true')).toBe(true);
    fireEvent.click(within(detail).getByRole('button', { name: 'Show NSFW content' }));
    expect(pictures().some((img) => img.hasAttribute('data-blurred'))).toBe(false);
    expect(card.querySelector('img')).not.toHaveAttribute('data-blurred');
    fireEvent.click(within(detail).getByRole('button', { name: 'Sample 2' }));
    expect(within(detail).getByText('second')).toBeInTheDocument();
  });

  it('shows catalogue descriptions as text, never as markup', async () => {
    await mount();
    fireEvent.click(within(document.querySelector('[data-style-id="2"]') as HTMLElement).getByText('Velvet'));
    const detail = await screen.findByTestId('catalogue-detail');
    expect(within(detail).getByText('Soft light')).toBeInTheDocument();
    expect(detail.querySelector('script, img[src="x"]')).toBeNull();
    expect((window as { hacked?: number }).hacked).toBeUndefined();
  });

  it('opens the download dialog at strength 1 and sends the chosen strength', async () => {
    server.route('POST /api/civitai/download', { json: { ok: true } });
    await mount();
    const card = document.querySelector('[data-style-id="2"]') as HTMLElement;
    fireEvent.click(within(card).getByRole('button', { name: 'styles.download' }));
    const dialog = screen.getByRole('dialog', { name: 'Download Style' });
    expect(within(dialog).getByText('1.00')).toBeInTheDocument();
    fireEvent.change(within(dialog).getByLabelText('Strength'), { target: { value: '1.45' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Download' }));
    await waitFor(() => expect(server.sent('POST', '/api/civitai/download')).toHaveLength(1));
    expect(server.sent('POST', '/api/civitai/download')[0].body).toMatchObject({ name: 'Velvet', strength: 1.45, civitai_id: 2 });
    expect(screen.queryByRole('dialog', { name: 'Download Style' })).toBeNull();
  });
});
