import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installRecordingFetch, jsonResponse, type RecordedRequest } from '../../test/recordingFetch';
import { useQueueStore } from '../stores/queueStore';
import { useUiStore } from '../stores/uiStore';
import { App } from './App';
import { MODE_TABLE } from './modeTable';

vi.mock('motion/react', async () => (await import('../../test/motionStub')).motionStub);

class FakeEventSource {
  static last: FakeEventSource | null = null;
  onopen: ((event: Event) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  constructor(readonly url: string) {
    FakeEventSource.last = this;
  }
  close() {}
  emit(message: unknown) {
    this.onmessage?.(new MessageEvent('message', { data: JSON.stringify(message) }));
  }
}

const ANSWERS: Record<string, unknown> = {
  '/app-status': { ready: false },
  '/styles': { styles: [], categories: [] },
  '/aspect-ratios': { ratios: [] },
  '/queue': { items: [] },
  '/outputs': { outputs: [] },
  '/image-models': { models: [] },
};

let requests: RecordedRequest[];

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('EventSource', FakeEventSource);
  ({ requests } = installRecordingFetch((request) => {
    const path = new URL(request.url).pathname.replace('/api', '');
    return jsonResponse(ANSWERS[path] ?? {});
  }));
  useUiStore.setState({ appReady: false, showLanding: true, mode: 'image' });
  useQueueStore.setState({ initialized: false });
  // The shell's own frame is under test here, not the views placed in it.
  for (const placement of Object.values(MODE_TABLE)) {
    placement.canvas = () => <p>canvas</p>;
    if (placement.panel) placement.panel = () => <p>panel</p>;
  }
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const outputsRequests = () => requests.filter((r) => r.url.endsWith('/api/outputs')).length;

describe('studio start', () => {
  it('an app_status event ends the splash at once, then the outputs reload', async () => {
    render(<App />);
    await act(async () => undefined);
    expect(screen.getByTestId('splash')).toBeInTheDocument();
    expect(outputsRequests()).toBe(1);
    act(() => FakeEventSource.last!.emit({ type: 'app_status', data: { ready: true } }));
    await act(async () => undefined);
    expect(screen.queryByTestId('splash')).toBeNull();
    expect(screen.getByTestId('landing')).toBeInTheDocument();
    expect(outputsRequests()).toBe(2);
  });

  it('a landing card opens its mode and dismisses the landing for this window', async () => {
    useUiStore.setState({ appReady: true });
    render(<App />);
    fireEvent.click(screen.getByRole('button', { name: /nav.gallery/ }));
    expect(useUiStore.getState()).toMatchObject({ mode: 'gallery', showLanding: false });
    expect(sessionStorage.getItem('ostrelo_show_landing')).toBe('false');
    expect(document.querySelector('[data-category]')?.getAttribute('data-category')).toBe('produce');
    expect(screen.queryByRole('button', { name: 'Collapse panel' })).toBeNull();
  });

  it('blocks the context menu everywhere', () => {
    render(<App />);
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });

  it('a view that throws leaves the rest of the studio working', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    MODE_TABLE.gallery.canvas = () => {
      throw new Error('broken view');
    };
    useUiStore.setState({ appReady: true, showLanding: false, mode: 'gallery' });
    render(<App />);
    expect(screen.getByRole('alert')).toHaveTextContent('This view stopped working');
    fireEvent.click(screen.getByRole('button', { name: 'nav.imagine' }));
    expect(screen.getAllByText('canvas')).toHaveLength(1);
  });
});
