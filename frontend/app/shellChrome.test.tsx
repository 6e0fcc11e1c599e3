import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer, jsonResponse } from '../test/fakeServer';
import type { QueueItem, QueueStatus } from '../shell/api/types';
import { useQueueStore } from '../shell/stores/queueStore';
import { useUiStore } from '../shell/stores/uiStore';
import { gpuReadoutText } from '../shell/chrome/GpuReadout';
import { GenerationsMenu } from '../shell/chrome/GenerationsMenu';
import { Header } from '../shell/chrome/Header';
import { Rail } from '../shell/chrome/Rail';
import { StatusBar } from '../shell/chrome/StatusBar';
import { Landing } from '../shell/layout/Landing';
import { composeStudio } from './compose';

beforeAll(composeStudio);

const item = (id: string, status: QueueStatus, extra: Partial<QueueItem> = {}): QueueItem => ({ id, mode: 'image', status, ...extra });

beforeEach(() => {
  useQueueStore.setState({ items: [] });
  useUiStore.setState({ mode: 'image', generationsOpen: false, railExpanded: true, canvasItemId: null });
});
afterEach(() => vi.unstubAllGlobals());

describe('status bar and badge', () => {
  it('count active items as "<active> / <total>"', () => {
    useQueueStore.setState({ items: [item('a', 'pending'), item('b', 'pending'), item('c', 'image_done'), item('d', 'complete')] });
    render(
      <>
        <StatusBar />
        <GenerationsMenu />
      </>,
    );
    expect(screen.getByTestId('status-count')).toHaveTextContent('3 / 4');
    expect(screen.getByTestId('generations-badge')).toHaveTextContent('3');
  });

  it('show nothing when no item is active', () => {
    useQueueStore.setState({ items: [item('a', 'complete'), item('b', 'failed')] });
    render(
      <>
        <StatusBar />
        <GenerationsMenu />
      </>,
    );
    expect(screen.getByTestId('status-count')).toBeEmptyDOMElement();
    expect(screen.queryByTestId('generations-badge')).toBeNull();
  });

  it('label the first generating job by its phase', () => {
    useQueueStore.setState({
      items: [
        item('a', 'video_loading', { progress: { phase: 'video_loading' } }),
        item('b', 'video_generating', { mode: 'video', progress: { phase: 'video_stage1', step: 1, total_steps: 4 } }),
        item('c', 'image_generating', { progress: { phase: 'image' } }),
      ],
    });
    render(<StatusBar />);
    expect(screen.getByTestId('status-label')).toHaveTextContent('status.generatingVideo');
  });

  it('humanize a phase missing from the table', () => {
    useQueueStore.setState({ items: [item('a', 'audio_generating', { progress: { phase: 'foley_mixdown' } })] });
    render(<StatusBar />);
    expect(screen.getByTestId('status-label')).toHaveTextContent('Foley Mixdown');
  });

  it('read a phase or mode named like a built-in object member as plain text', () => {
    useQueueStore.setState({
      items: [item('a', 'video_generating', { mode: 'constructor', progress: { phase: 'toString' } })],
    });
    useUiStore.setState({ generationsOpen: true });
    render(
      <>
        <StatusBar />
        <GenerationsMenu />
      </>,
    );
    expect(screen.getByTestId('status-label')).toHaveTextContent('ToString');
    expect(screen.getByText('Constructor')).toBeInTheDocument();
  });

  it('a video card in a phase named like a built-in member reads Processing', () => {
    useQueueStore.setState({ items: [item('a', 'video_generating', { mode: 'video', progress: { phase: 'valueOf' } })] });
    useUiStore.setState({ generationsOpen: true });
    render(<GenerationsMenu />);
    expect(screen.getByText('Processing')).toBeInTheDocument();
  });
});

describe('generations menu', () => {
  it('lists newest first and cancels an active job', async () => {
    const { requests } = installFakeServer({}, () => jsonResponse({}));
    useQueueStore.setState({
      items: [item('old', 'complete', { prompt: 'first' }), item('new', 'image_generating', { prompt: 'second' })],
    });
    render(<GenerationsMenu />);
    fireEvent.click(screen.getByRole('button', { name: 'Generations' }));
    const prompts = screen.getAllByText(/first|second/).map((node) => node.textContent);
    expect(prompts).toEqual(['second', 'first']);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel generation' }));
    await vi.waitFor(() => expect(useQueueStore.getState().items.map((i) => i.id)).toEqual(['old']));
    expect(requests[0].method).toBe('DELETE');
    expect(useUiStore.getState().canvasItemId).toBeNull();
  });

  it('keeps the item when the cancel fails', async () => {
    installFakeServer({}, () => jsonResponse({ detail: 'gone' }, 404));
    useQueueStore.setState({ items: [item('a', 'pending')] });
    render(<GenerationsMenu />);
    fireEvent.click(screen.getByRole('button', { name: 'Generations' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel generation' }));
    await act(async () => new Promise((resolve) => setTimeout(resolve, 10)));
    expect(useQueueStore.getState().items).toHaveLength(1);
  });

  it('closes on a press outside and on Escape', () => {
    render(
      <>
        <GenerationsMenu />
        <p>outside</p>
      </>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Generations' }));
    expect(screen.getByText('No generations yet')).toBeInTheDocument();
    fireEvent.mouseDown(screen.getByText('outside'));
    expect(useUiStore.getState().generationsOpen).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Generations' }));
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(useUiStore.getState().generationsOpen).toBe(false);
  });

  it('clicking a card shows the job on the canvas', () => {
    useQueueStore.setState({ items: [item('a', 'complete', { prompt: 'p' })] });
    render(<GenerationsMenu />);
    fireEvent.click(screen.getByRole('button', { name: 'Generations' }));
    fireEvent.click(screen.getByText('p'));
    expect(useUiStore.getState().canvasItemId).toBe('a');
  });
});

describe('rail', () => {
  it('marks busy modes by their exact mode', () => {
    useQueueStore.setState({
      items: [item('a', 'video_generating', { mode: 'quimbel_upscale' }), item('b', 'audio_loading', { mode: 'harnoval' })],
    });
    render(<Rail />);
    const dot = (mode: string) => document.querySelector(`[data-mode="${mode}"] [data-busy="true"]`);
    expect(dot('quimbel')).toBeNull();
    expect(dot('harnoval')).not.toBeNull();
  });

  it('switches modes and brings the landing back', () => {
    render(<Rail />);
    fireEvent.click(screen.getByRole('button', { name: 'nav.gallery' }));
    expect(useUiStore.getState().mode).toBe('gallery');
    fireEvent.click(screen.getByRole('button', { name: 'Ostrelo: Show landing' }));
    expect(useUiStore.getState().showLanding).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Collapse sidebar' }));
    expect(screen.getByRole('button', { name: 'Expand sidebar' })).toBeInTheDocument();
  });
});

describe('editor entry in the header', () => {
  it('sits before the console, opens "fiskarel" and leaves every rail entry unlit', () => {
    installFakeServer({}, () => jsonResponse({}));
    useUiStore.setState({ mode: 'brisquel' });
    render(
      <>
        <Rail />
        <Header />
      </>,
    );
    const editor = screen.getByRole('button', { name: 'nav.editor' });
    const consoleButton = screen.getByRole('button', { name: 'Console' });
    expect(editor.compareDocumentPosition(consoleButton) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    fireEvent.click(editor);
    expect(useUiStore.getState().mode).toBe('fiskarel');
    expect(document.querySelectorAll('[aria-current="page"]')).toHaveLength(0);
    expect(document.querySelectorAll('[data-mode]')).toHaveLength(10);
  });

  it('is a button with an icon and a tooltip saying what it opens', () => {
    installFakeServer({}, () => jsonResponse({}));
    render(<Header />);
    const editor = screen.getByRole('button', { name: 'nav.editor' });
    expect(editor.querySelector('svg')).not.toBeNull();
    expect(editor).toHaveAttribute('title', expect.stringMatching(/^Open the timeline editor/));
  });

  it('stands on the landing page too, and opens the editor from there', () => {
    useUiStore.setState({ mode: 'image', showLanding: true });
    render(<Landing />);
    fireEvent.click(screen.getByRole('button', { name: 'nav.editor' }));
    expect(useUiStore.getState()).toMatchObject({ mode: 'fiskarel', showLanding: false });
  });
});

describe('graphics-card readout', () => {
  it.each([
    [{ temp_c: 61, vram_used_gb: 5.2, vram_total_gb: 24 }, '61°C · 5.2/24 GB'],
    [{ temp_c: 61, vram_used_gb: null, vram_total_gb: 24 }, '61°C'],
    [{ temp_c: null, vram_used_gb: 5, vram_total_gb: 24 }, null],
    [null, null],
  ])('%o reads %s', (status, text) => {
    expect(gpuReadoutText(status)).toBe(text);
  });
});

describe('graphics-card poll', () => {
  it('asks at once and every 5 s, hiding the readout while the server fails', async () => {
    vi.useFakeTimers();
    let healthy = true;
    const { requests } = installFakeServer({}, () =>
      healthy ? jsonResponse({ temp_c: 50, vram_used_gb: 1, vram_total_gb: 8 }) : jsonResponse({ detail: 'down' }, 503),
    );
    const { GpuReadout } = await import('../shell/chrome/GpuReadout');
    render(<GpuReadout />);
    await act(async () => undefined);
    expect(screen.getByTestId('gpu-readout')).toHaveTextContent('50°C · 1/8 GB');
    healthy = false;
    await act(async () => vi.advanceTimersByTimeAsync(5000));
    expect(screen.queryByTestId('gpu-readout')).toBeNull();
    healthy = true;
    await act(async () => vi.advanceTimersByTimeAsync(5000));
    expect(screen.getByTestId('gpu-readout')).toBeInTheDocument();
    expect(requests).toHaveLength(3);
    vi.useRealTimers();
  });
});
