import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import * as client from '../../shell/api/client';
import { rememberUploadName } from '../../shell/api/uploadNames';
import type { QueueItem } from '../../shell/api/types';
import { registerToastReceiver } from '../../shell/feedback/toast';
import { useQueueStore, useUiStore } from '../../shell/stores';
import { OutputCanvas } from './OutputCanvas';
import { composeStudio } from '../../app/compose';
import { pngFile } from '../../test/pictureFiles';

vi.mock(import('../../shell/api/client'), async (original) => ({
  ...(await original()),
  cancelQueueItem: vi.fn(),
  uploadImage: vi.fn(),
  uploadVideo: vi.fn(),
}));

beforeAll(composeStudio);
let toasts: [string, string][] = [];
let unregister = () => {};

beforeEach(() => {
  toasts = [];
  unregister = registerToastReceiver((message, type) => toasts.push([type, message]));
  vi.clearAllMocks();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  useUiStore.setState({ mode: 'image', canvasItemId: null, selectedOutputFilename: null, quimbelCompare: null });
  useQueueStore.setState({ items: [], aspectRatios: [{ key: '16:9', width: 1280, height: 720 }], styles: [] });
});

afterEach(() => {
  unregister();
  vi.mocked(client.cancelQueueItem).mockReset();
  vi.restoreAllMocks();
});

const follow = (item: QueueItem) => {
  act(() => {
    useQueueStore.setState({ items: [item] });
    useUiStore.getState().setCanvasItem(item.id);
  });
};
const update = (item: QueueItem) => act(() => useQueueStore.getState().updateItem(item));

const running: QueueItem = {
  id: 'job-1',
  mode: 'image',
  status: 'image_generating',
  prompt: 'a lighthouse at dusk',
  aspect_ratio: '16:9',
  progress: { step: 3, total_steps: 12, phase: 'image', preview_b64: 'AAAA' },
};

describe('the followed item', () => {
  it('shows status, step progress, the live preview and Stop while it runs', () => {
    render(<OutputCanvas />);
    follow(running);
    expect(screen.getByText('Generating image...')).toBeInTheDocument();
    expect(screen.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '25');
    expect(screen.getByText('Image')).toBeInTheDocument();
    expect(screen.getByAltText('Live preview')).toHaveAttribute('src', 'data:image/jpeg;base64,AAAA');
    expect(screen.getByRole('button', { name: 'Stop generation' })).toBeInTheDocument();
    expect(screen.getByText('a lighthouse at dusk')).toBeInTheDocument();
    expect(screen.queryByRole('toolbar')).not.toBeInTheDocument();
  });

  it('keeps the last preview when a report carries none', () => {
    render(<OutputCanvas />);
    follow(running);
    update({ ...running, progress: { step: 4, total_steps: 12 } });
    expect(screen.getByAltText('Live preview')).toHaveAttribute('src', 'data:image/jpeg;base64,AAAA');
  });

  it('shows a square placeholder for an aspect ratio it does not know', () => {
    render(<OutputCanvas />);
    follow({ ...running, aspect_ratio: '9:16', progress: { step: 1, total_steps: 4 } });
    expect(screen.getByTestId('generation-preview').style.aspectRatio).toBe('1 / 1');
    expect(screen.queryByAltText('Live preview')).not.toBeInTheDocument();
  });

  it('Stop asks the server and leaves the item as it is until the stream says otherwise', async () => {
    vi.mocked(client.cancelQueueItem).mockResolvedValue(undefined);
    render(<OutputCanvas />);
    follow(running);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Stop generation' })));
    expect(client.cancelQueueItem).toHaveBeenCalledWith('job-1');
    expect(toasts).toEqual([['info', 'Stopping generation...']]);
    expect(screen.getByText('Generating image...')).toBeInTheDocument();
  });

  it('a failed Stop says so', async () => {
    vi.mocked(client.cancelQueueItem).mockRejectedValue(new Error('Request failed (500)'));
    render(<OutputCanvas />);
    follow(running);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Stop generation' })));
    expect(toasts).toEqual([
      ['info', 'Stopping generation...'],
      ['error', 'Failed to stop generation'],
    ]);
  });

  it('a failed job shows its error in user wording and no Stop', () => {
    render(<OutputCanvas />);
    follow({ ...running, status: 'failed', progress: null, error: 'CUDA error: out of memory' });
    expect(screen.getByText('Failed')).toBeInTheDocument();
    expect(
      screen.getByText('Out of GPU memory — try a smaller resolution or close other apps: CUDA error: out of memory'),
    ).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Stop generation' })).not.toBeInTheDocument();
  });

  it('shows the finished picture with its actions and flashes once on completion', () => {
    vi.useFakeTimers();
    try {
      render(<OutputCanvas />);
      follow(running);
      const done = { ...running, status: 'complete' as const, image_url: '/api/outputs/job-1.png', progress: null };
      update(done);
      const img = screen.getByAltText('Generated output');
      expect(img).toHaveAttribute('src', '/api/outputs/job-1.png');
      expect(img.className).toMatch(/flash/);
      act(() => vi.advanceTimersByTime(650));
      expect(img.className).not.toMatch(/flash/);
      update({ ...done });
      expect(img.className).not.toMatch(/flash/);
      expect(screen.getByRole('link', { name: 'Download' })).toHaveAttribute('download', 'job-1.png');
      expect(screen.getByRole('button', { name: 'Animate' })).toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });

  it('an Animate job shows the video prompt and the video form of the bar', () => {
    render(<OutputCanvas />);
    follow({
      id: 'v1',
      mode: 'video',
      status: 'video_generating',
      prompt: 'still',
      video_prompt: 'slow pan left',
      progress: { phase: 'video_stage2', step: 5, total_steps: 10 },
    });
    expect(screen.getByText('slow pan left')).toBeInTheDocument();
    expect(screen.getByText('Refining')).toBeInTheDocument();
    expect(screen.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '73');
  });

  it('a finished video whose last report stopped in encoding reads complete with a whole bar', () => {
    render(<OutputCanvas />);
    follow({
      id: 'v1',
      mode: 'video',
      status: 'complete',
      video_url: '/api/outputs/v1.mp4',
      progress: { phase: 'video_encoding', step: 0, total_steps: 1 },
    });
    expect(screen.getByText('Complete')).toBeInTheDocument();
    expect(screen.queryByText('Encoding')).toBeNull();
    expect(screen.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '100');
  });
});

describe('the status names the running job', () => {
  it.each([
    ['a song', 'pop', 'audio_generating', 'Generating music...'],
    ["a video's sound", 'Foley', 'audio_generating', 'Generating audio...'],
    ["a video's sound", 'Foley', 'audio_loading', 'Loading audio model...'],
    ['a voice', 'Voice', 'audio_generating', 'Generating voice...'],
    ['a waiting voice', 'Voice', 'pending', 'Queued'],
  ])('%s (%s, %s) reads %s', (_kind, style, status, text) => {
    render(<OutputCanvas />);
    follow({ id: 'snd-1', mode: 'harnoval', status, style, prompt: 'rain on a tin roof', progress: {} } as QueueItem);
    expect(screen.getByText(text)).toBeInTheDocument();
  });
});

describe('live updates', () => {
  it('redraws for the followed item only, not for the progress of other jobs', () => {
    let commits = 0;
    render(
      <Profiler id="canvas" onRender={() => commits++}>
        <OutputCanvas />
      </Profiler>,
    );
    const other: QueueItem = { id: 'job-2', mode: 'image', status: 'image_generating', progress: { step: 1, total_steps: 12 } };
    follow(running);
    act(() => useQueueStore.getState().updateItem(other));
    commits = 0;
    for (let step = 2; step < 10; step++) update({ ...other, progress: { step, total_steps: 12 } });
    expect(commits).toBe(0);
    update({ ...running, progress: { step: 6, total_steps: 12 } });
    expect(commits).toBeGreaterThan(0);
    expect(screen.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '50');
  });
});

describe('the info panel', () => {
  const done: QueueItem = { ...running, status: 'complete', image_url: '/api/outputs/job-1.png', progress: null, seed: 42, style: 'noir' };

  it('opens from Info, shows how the item was made and closes on Escape, marked handled for the page', async () => {
    const pageKeys = vi.fn((e: KeyboardEvent) => e.defaultPrevented);
    document.addEventListener('keydown', pageKeys);
    act(() => useQueueStore.setState({ styles: [{ key: 'noir', name: 'Film Noir', category: 'film' }] }));
    render(<OutputCanvas />);
    follow(done);
    fireEvent.click(screen.getByRole('button', { name: 'Info' }));
    const panel = screen.getByRole('dialog', { name: 'Output info' });
    expect(panel).toHaveTextContent('Film Noir');
    expect(panel).toHaveTextContent('42');
    fireEvent.keyDown(document.body, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Output info' })).not.toBeInTheDocument());
    expect(pageKeys.mock.results.map((r) => r.value)).toEqual([true]);
    document.removeEventListener('keydown', pageKeys);
  });

  it('leaves Escape to an open modal dialog', () => {
    render(<OutputCanvas />);
    follow(done);
    fireEvent.click(screen.getByRole('button', { name: 'Info' }));
    const modal = document.createElement('div');
    modal.setAttribute('role', 'dialog');
    modal.setAttribute('aria-modal', 'true');
    document.body.append(modal);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    modal.remove();
    expect(screen.getByRole('dialog', { name: 'Output info' })).toBeInTheDocument();
  });

  it('closes when the canvas follows another item', async () => {
    render(<OutputCanvas />);
    follow(done);
    fireEvent.click(screen.getByRole('button', { name: 'Info' }));
    follow({ ...done, id: 'job-2' });
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Output info' })).not.toBeInTheDocument());
    expect(screen.getByRole('button', { name: 'Info' })).toHaveAttribute('aria-pressed', 'false');
  });
});

describe('a selected output', () => {
  it.each([
    ['song.flac', 'audio'],
    ['clip.mp4', 'video'],
    ['shot.png', 'img'],
  ])('%s is shown as %s without zoom', (name, tag) => {
    const { container } = render(<OutputCanvas />);
    act(() => useUiStore.getState().selectOutput(name));
    const media = container.querySelector(tag)!;
    expect(media.getAttribute('src')).toBe(client.outputUrl(name));
    expect(container.querySelector('[data-zoom]')).toBeNull();
    expect(screen.getByRole('link', { name: 'Download' })).toHaveAttribute('download', name);
    expect(screen.queryByRole('button', { name: 'Info' })).not.toBeInTheDocument();
  });

  it('is hidden behind the comparison only in Enhance', () => {
    render(<OutputCanvas />);
    act(() => {
      useUiStore.getState().selectOutput('shot.png');
      useUiStore.setState({ quimbelCompare: { sourceUrl: '/a.png', resultUrl: '/b.png' } });
    });
    expect(screen.queryByTestId('compare-slider')).not.toBeInTheDocument();
    act(() => useUiStore.setState({ mode: 'quimbel' }));
    expect(screen.getByTestId('compare-slider')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Close comparison' }));
    expect(useUiStore.getState().quimbelCompare).toBeNull();
  });
});

describe('drops', () => {
  const dropFile = (file: File) =>
    act(async () => {
      fireEvent.drop(screen.getByTestId('output-canvas'), { dataTransfer: { files: [file] } });
    });

  it('Enhance takes a dropped picture as its source after the upload, named as the user named it', async () => {
    vi.mocked(client.uploadImage).mockImplementation(async () =>
      rememberUploadName({ upload_id: 'u1', path: 'uploads/u1.png', filename: 'u1.png', original_name: 'p.png' }),
    );
    act(() => useUiStore.setState({ mode: 'quimbel', quimbelSourceFilename: null }));
    render(<OutputCanvas />);
    await dropFile(pngFile('p.png'));
    expect(useUiStore.getState().quimbelSourceFilename).toBe('u1.png');
    expect(toasts).toEqual([['success', 'Image loaded: p.png']]);
  });

  it.each([
    ['quimbel', new File(['x'], 'a.txt', { type: 'text/plain' }), 'Drop an image or video file'],
    ['velunt', new File(['x'], 'a.png', { type: 'image/png' }), 'Retexture requires a video file'],
  ] as const)('%s refuses the wrong kind of file', async (mode, file, message) => {
    act(() => useUiStore.setState({ mode }));
    render(<OutputCanvas />);
    await dropFile(file);
    expect(toasts).toEqual([['error', message]]);
    expect(client.uploadImage).not.toHaveBeenCalled();
  });

  it('Retexture confirms a dropped video and hands it to no store', async () => {
    vi.mocked(client.uploadVideo).mockImplementation(async () =>
      rememberUploadName({ upload_id: 'u2', path: 'uploads/u2.mp4', filename: 'u2.mp4', original_name: 'v.mp4' }),
    );
    act(() => useUiStore.setState({ mode: 'velunt', quimbelSourceFilename: null, selectedOutputFilename: null }));
    render(<OutputCanvas />);
    await dropFile(new File(['x'], 'v.mp4', { type: 'video/mp4' }));
    expect(toasts).toEqual([['success', 'Video uploaded: v.mp4']]);
    expect(useUiStore.getState().quimbelSourceFilename).toBeNull();
    expect(useUiStore.getState().selectedOutputFilename).toBeNull();
  });

  it('a failed upload hands nothing over', async () => {
    vi.mocked(client.uploadVideo).mockRejectedValue(new Error('Request failed (413)'));
    act(() => useUiStore.setState({ mode: 'quimbel', quimbelSourceFilename: null }));
    render(<OutputCanvas />);
    await dropFile(new File(['x'], 'v.mp4', { type: 'video/mp4' }));
    expect(useUiStore.getState().quimbelSourceFilename).toBeNull();
    expect(toasts).toEqual([['error', 'Technical error — review logs']]);
  });

  it('Imagine takes no drops', () => {
    render(<OutputCanvas />);
    fireEvent.dragOver(screen.getByTestId('output-canvas'), { dataTransfer: { files: [] } });
    expect(screen.queryByText(/Drop/)).not.toBeInTheDocument();
  });
});
