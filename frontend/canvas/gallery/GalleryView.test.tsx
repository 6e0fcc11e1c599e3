import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import * as client from '../../shell/api/client';
import { API_BASE } from '../../shell/api/config';
import type { OutputRecord } from '../../shell/api/types';
import { registerToastReceiver } from '../../shell/feedback/toast';
import { useQueueStore, useUiStore } from '../../shell/stores';
import { GalleryView } from './GalleryView';
import { GridMeasureContext, type GridBox } from './gridMeasure';
import { composeStudio } from '../../app/compose';

vi.mock(import('../../shell/api/client'), async (original) => ({
  ...(await original()),
  deleteOutput: vi.fn(),
  fetchOutputs: vi.fn(),
}));

beforeAll(composeStudio);

const kinds = ['image', 'video', 'audio'] as const;
const ext = { image: 'png', video: 'mp4', audio: 'wav' };
const modes = { image: 'image', video: 'video', audio: 'harnoval' };
function outputs(n: number): OutputRecord[] {
  return Array.from({ length: n }, (_, i) => {
    const type = kinds[i % 3];
    return {
      filename: `out_${String(i).padStart(3, '0')}.${ext[type]}`,
      type,
      mode: modes[type],
      prompt: `prompt ${i}`,
      model: type === 'image' ? 'z-image' : undefined,
    };
  });
}

let toasts: [string, string][] = [];
let unregister = () => {};
beforeEach(() => {
  vi.clearAllMocks();
  toasts = [];
  unregister = registerToastReceiver((message, type) => toasts.push([type, message]));
  vi.spyOn(console, 'error').mockImplementation(() => {});
  localStorage.clear();
  useUiStore.setState({ mode: 'gallery', favorites: [], reusePayload: null });
  useQueueStore.setState({ outputs: outputs(120), styles: [] });
});
afterEach(() => {
  unregister();
  vi.restoreAllMocks();
});

// jsdom lays nothing out: the grid is told its box. Tall enough by default for every tile.
let box: GridBox;
beforeEach(() => {
  box = { width: 1000, viewport: 100_000, offset: 0 };
});
const renderGallery = () =>
  render(
    <GridMeasureContext.Provider value={() => box}>
      <GalleryView />
    </GridMeasureContext.Provider>,
  );

const tiles = () => document.querySelectorAll('[data-filename]');
const count = () => screen.getByTestId('gallery-count').textContent;
const open = (name: string) => fireEvent.click(document.querySelector(`[data-filename="${name}"]`)!);
const detailName = () => screen.getByTestId('gallery-detail').dataset.filename;

describe('paging and filters', () => {
  it('pages 120 outputs by 50 and a filter change starts again at 50', () => {
    // Text and label look-ups: role queries weigh every one of the 120 tiles' buttons.
    const loadMore = () => screen.queryByText('gallery.loadMore');
    const typeFilter = () => screen.getByLabelText('Type');
    renderGallery();
    expect(tiles()).toHaveLength(50);
    expect(count()).toBe('120 items');
    fireEvent.click(loadMore()!);
    fireEvent.click(loadMore()!);
    expect(tiles()).toHaveLength(120);
    expect(loadMore()).not.toBeInTheDocument();

    fireEvent.change(typeFilter(), { target: { value: 'image' } });
    expect(count()).toBe('40 items');
    expect(tiles()).toHaveLength(40);
    fireEvent.change(typeFilter(), { target: { value: 'all' } });
    expect(tiles()).toHaveLength(50);
  });

  it('favourites only shows the starred tiles, and nothing with no favourites', () => {
    renderGallery();
    fireEvent.click(screen.getByRole('button', { name: /gallery.favorites/ }));
    expect(screen.getByText('No outputs match your filters.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: /gallery.favorites/ }));
    const star = within(document.querySelector('[data-filename="out_004.mp4"]') as HTMLElement).getByRole('button', {
      name: 'Add to favorites',
    });
    fireEvent.click(star);
    expect(screen.queryByTestId('gallery-detail')).not.toBeInTheDocument();
    expect(JSON.parse(localStorage.getItem('ostrelo_favorites')!)).toEqual(['out_004.mp4']);
    fireEvent.click(screen.getByRole('button', { name: /gallery.favorites/ }));
    expect(count()).toBe('1 item');
  });

  it('a model filter whose last output is deleted goes back to all instead of leaving an empty gallery', () => {
    act(() =>
      useQueueStore.setState({
        outputs: [
          { filename: 'a.png', type: 'image', mode: 'image', model: 'flux-dev' },
          { filename: 'b.png', type: 'image', mode: 'image', model: 'z-image' },
        ],
      }),
    );
    renderGallery();
    fireEvent.change(screen.getByRole('combobox', { name: 'Model' }), { target: { value: 'flux-dev' } });
    expect(count()).toBe('1 item');
    act(() => useQueueStore.setState({ outputs: [{ filename: 'b.png', type: 'image', mode: 'image', model: 'z-image' }] }));
    expect(count()).toBe('1 item');
    expect(screen.getByRole('combobox', { name: 'Model' })).toHaveValue('all');
  });

  it('an output of an unlisted mode passes only All Categories', () => {
    act(() => useQueueStore.setState({ outputs: [{ filename: 'u.png', type: 'image', mode: 'quimbel_upscale' }] }));
    renderGallery();
    fireEvent.change(screen.getByRole('combobox', { name: 'Category' }), { target: { value: 'quimbel' } });
    expect(count()).toBe('0 items');
  });
});

describe('the virtual grid', () => {
  const names = () => [...tiles()].map((t) => t.getAttribute('data-filename'));
  const scrollTo = (offset: number) => {
    box.offset = offset;
    fireEvent.scroll(screen.getByTestId('gallery-view'));
  };

  it('builds rows as they come on screen, keeps built tiles by key across scrolls, and a flip adds no tiles off screen', () => {
    // 1000 px: six columns of 160 px tiles, 168 px a row; 400 px show rows 0 to 2.
    box = { width: 1000, viewport: 400, offset: 0 };
    renderGallery();
    expect(names()).toEqual(outputs(24).map((o) => o.filename));
    const firstTile = document.querySelector('[data-filename="out_000.png"]');

    scrollTo(168 * 5 + 20);
    expect(names().at(-1)).toBe('out_049.mp4');
    scrollTo(0);
    // The same elements, not new ones: nothing was taken down on the way.
    expect(document.querySelector('[data-filename="out_000.png"]')).toBe(firstTile);
    expect(names()).toEqual(
      outputs(54)
        .map((o) => o.filename)
        .slice(0, 50),
    );

    fireEvent.click(screen.getByText('gallery.loadMore'));
    expect(count()).toBe('120 items');
    expect(names()).toHaveLength(54);
    expect(names().at(-1)).toBe('out_053.wav');
  });

  it('a video tile shows its still frame and builds its video only while the pointer rests on it', () => {
    renderGallery();
    const videoTile = document.querySelector('[data-filename="out_001.mp4"]')!;
    expect(document.querySelector('[data-filename] video')).toBeNull();
    fireEvent.pointerEnter(videoTile);
    expect(videoTile.querySelector('video')).toHaveAttribute('src', expect.stringMatching(/out_001\.mp4#t=0\.5$/));
    fireEvent.pointerLeave(videoTile);
    expect(videoTile.querySelector('video')).toBeNull();
  });

  it('a narrower grid takes fewer columns and redraws on the next measure', () => {
    box = { width: 400, viewport: 400, offset: 0 };
    renderGallery();
    // 400 px: two columns of 196 px, 204 px a row; rows 0 and 1 show, row 2 is ready.
    expect(tiles()).toHaveLength(6);
    box = { width: 1000, viewport: 400, offset: 0 };
    scrollTo(0);
    expect(tiles()).toHaveLength(24);
  });
});

describe('the detail', () => {
  it('steps through the filtered list and has no arrow past either end', () => {
    renderGallery();
    open('out_000.png');
    expect(screen.queryByRole('button', { name: 'Previous output' })).not.toBeInTheDocument();
    fireEvent.keyDown(document, { key: 'ArrowLeft' });
    expect(detailName()).toBe('out_000.png');
    fireEvent.keyDown(document, { key: 'ArrowRight' });
    expect(detailName()).toBe('out_001.mp4');
    fireEvent.click(screen.getByRole('button', { name: 'Next output' }));
    expect(detailName()).toBe('out_002.wav');
    fireEvent.click(screen.getByText('Back to Gallery'));
    expect(tiles()).toHaveLength(50);
  });

  it('follows its output by name when a newer output arrives at the front', () => {
    renderGallery();
    open('out_005.wav');
    act(() => useQueueStore.setState({ outputs: [{ filename: 'new.png', type: 'image', mode: 'image' }, ...outputs(120)] }));
    expect(detailName()).toBe('out_005.wav');
    fireEvent.keyDown(document, { key: 'ArrowRight' });
    expect(detailName()).toBe('out_006.png');
    fireEvent.keyDown(document, { key: 'ArrowLeft' });
    fireEvent.keyDown(document, { key: 'ArrowLeft' });
    expect(detailName()).toBe('out_004.mp4');
  });

  it('stays on an output un-favourited in favourites-only and steps to its old neighbours', () => {
    act(() => useUiStore.setState({ favorites: ['out_001.mp4', 'out_002.wav', 'out_003.png'] }));
    renderGallery();
    fireEvent.click(screen.getByRole('button', { name: /gallery.favorites/ }));
    open('out_002.wav');
    fireEvent.click(screen.getByRole('button', { name: 'Unfavorite' }));
    expect(detailName()).toBe('out_002.wav');
    expect(screen.getByRole('button', { name: 'Favorite' })).toBeInTheDocument();
    fireEvent.keyDown(document, { key: 'ArrowRight' });
    expect(detailName()).toBe('out_003.png');
  });

  it('shows the mode, model and style rows of a record', () => {
    act(() =>
      useQueueStore.setState({
        outputs: [{ filename: 's.wav', type: 'audio', mode: 'harnoval', style: 'Fast', model: 'flux-dev', lyrics: 'la la' }],
        styles: [],
      }),
    );
    renderGallery();
    open('s.wav');
    const detail = screen.getByTestId('gallery-detail');
    expect(detail).toHaveTextContent('Lip Sync');
    expect(detail).toHaveTextContent('Flux Dev');
    expect(detail).toHaveTextContent('Fast');
    expect(detail).not.toHaveTextContent('Lyrics');
  });

  it('opens the generation log in a new window', () => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    act(() => useQueueStore.setState({ outputs: [{ filename: 'l.png', type: 'image', mode: 'image', log_file: 'l.log' }] }));
    renderGallery();
    fireEvent.click(document.querySelector('[data-filename="l.png"]')!);
    fireEvent.click(screen.getByRole('button', { name: 'View Log' }));
    expect(open).toHaveBeenCalledWith(`${API_BASE}/outputs/logs/l.log`, '_blank');
  });

  it('Reuse All hands the record to Imagine and sets the enhancement setting', () => {
    act(() =>
      useQueueStore.setState({
        outputs: [
          {
            filename: 'r.png',
            type: 'image',
            mode: 'image',
            prompt: 'fox',
            style: 'noir',
            aspect_ratio: '1:1',
            enhanced_prompt: 'a red fox',
          },
        ],
      }),
    );
    renderGallery();
    open('r.png');
    fireEvent.click(screen.getByRole('button', { name: 'Reuse All' }));
    expect(useUiStore.getState().mode).toBe('image');
    expect(useUiStore.getState().reusePayload).toEqual({ prompt: 'fox', style: 'noir', aspect_ratio: '1:1', enhance: true, mode: 'image' });
    expect(localStorage.getItem('pelmar.enhancePrompt')).toBe('true');
  });
});

describe('deletion', () => {
  it('Escape closes the confirmation first, then the detail', () => {
    renderGallery();
    open('out_000.png');
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(screen.getByText('Move to Trash?')).toBeInTheDocument();
    fireEvent.keyDown(document, { key: 'ArrowRight' });
    expect(detailName()).toBe('out_000.png');
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByText('Move to Trash?')).not.toBeInTheDocument();
    expect(screen.getByTestId('gallery-detail')).toBeInTheDocument();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByTestId('gallery-detail')).not.toBeInTheDocument();
  });

  it('moves the file to the trash once, reloads the list and closes the detail', async () => {
    let finish: () => void = () => {};
    vi.mocked(client.deleteOutput).mockImplementation(() => new Promise<void>((r) => (finish = r)));
    vi.mocked(client.fetchOutputs).mockResolvedValue(outputs(120).slice(1));
    renderGallery();
    open('out_000.png');
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    fireEvent.click(screen.getByRole('button', { name: 'Move to Trash' }));
    expect(screen.getByRole('button', { name: 'Moving...' })).toBeDisabled();
    fireEvent.click(screen.getByRole('button', { name: 'Moving...' }));
    await act(async () => finish());
    expect(client.deleteOutput).toHaveBeenCalledTimes(1);
    expect(client.deleteOutput).toHaveBeenCalledWith('out_000.png');
    expect(client.fetchOutputs).toHaveBeenCalled();
    expect(screen.queryByTestId('gallery-detail')).not.toBeInTheDocument();
    expect(count()).toBe('119 items');
  });

  it('a failed deletion says so and keeps the detail and the list', async () => {
    vi.mocked(client.deleteOutput).mockRejectedValue(new Error('Request failed (403)'));
    renderGallery();
    open('out_000.png');
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Move to Trash' })));
    expect(toasts).toEqual([['error', 'Access denied']]);
    expect(screen.queryByText('Move to Trash?')).not.toBeInTheDocument();
    expect(detailName()).toBe('out_000.png');
    expect(client.fetchOutputs).not.toHaveBeenCalled();
    expect(useQueueStore.getState().outputs).toHaveLength(120);
  });
});
