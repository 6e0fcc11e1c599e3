import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { MALFORMED_EVENTS } from '../test/malformedEvents';
import { installFakeServer, jsonResponse, type SentRequest } from '../test/fakeServer';
import type { StudioMode } from '../shell/api/types';
import { provideModes, type ModeConfig } from '../shell/layout/modeConfig';
import { useQueueStore } from '../shell/stores/queueStore';
import { useSettingsStore } from '../shell/stores/settingsStore';
import { useUiStore } from '../shell/stores/uiStore';
import { App } from './App';
import { MODES } from './modes';

// The shell's own frame is under test here, not the views placed in it.
function standIns(overrides: Partial<Record<StudioMode, Partial<ModeConfig>>> = {}) {
  const configs = Object.entries(MODES).map(([mode, config]) => [
    mode,
    {
      ...config,
      canvas: () => <p>canvas</p>,
      panel: config.panel && (() => <p>panel</p>),
      ...overrides[mode as StudioMode],
    },
  ]);
  provideModes(Object.fromEntries(configs));
}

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
    this.emitText(JSON.stringify(message));
  }
  emitText(data: string) {
    this.onmessage?.(new MessageEvent('message', { data }));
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

let requests: SentRequest[];

// The shell's grid comes in a chunk of its own, asked for as the shell loads; the studio
// these tests start is the one a user sees once it is in.
beforeAll(async () => {
  await import('./composedGrid');
  await new Promise((settled) => setTimeout(settled, 0));
});

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('EventSource', FakeEventSource);
  ({ requests } = installFakeServer({}, (request) => {
    const path = new URL(request.url).pathname.replace('/api', '');
    return jsonResponse(ANSWERS[path] ?? {});
  }));
  useUiStore.setState({ appReady: false, showLanding: true, mode: 'image' });
  useQueueStore.setState({ initialized: false });
  standIns();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  provideModes(MODES);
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
    expect(screen.getByTestId('splash')).toHaveAttribute('data-leaving', 'true');
    act(() => vi.advanceTimersByTime(500)); // its fade
    expect(screen.queryByTestId('splash')).toBeNull();
    expect(screen.getByTestId('landing')).toBeInTheDocument();
    expect(outputsRequests()).toBe(2);
  });

  it('says once, until clicked away, that some records could not be read, and not at the next start', async () => {
    const lost = 'Some records could not be read: the records database was damaged.';
    // The server says it at every start until the page tells it the notice was shown.
    let notice: string | null = lost;
    const { requests: sent } = installFakeServer({}, (request) => {
      const path = new URL(request.url).pathname.replace('/api', '');
      if (request.method === 'POST' && path === '/app-status/records-lost/shown') notice = null;
      return jsonResponse(path === '/app-status' ? { ready: false, records_lost: notice } : (ANSWERS[path] ?? {}));
    });
    const shownPosts = () => sent.filter((r) => r.method === 'POST' && r.path.endsWith('/records-lost/shown')).length;
    const first = render(<App />);
    await act(async () => vi.advanceTimersByTimeAsync(20_000)); // many polls, each asking
    expect(screen.getAllByText(lost)).toHaveLength(1);
    expect(shownPosts()).toBe(1);
    first.unmount();

    useUiStore.setState({ appReady: false });
    render(<App />); // the next start
    await act(async () => vi.advanceTimersByTimeAsync(5_000));
    expect(screen.queryByText(lost)).toBeNull();
    expect(shownPosts()).toBe(1);
  });

  it('a landing card opens its mode and dismisses the landing for this window', async () => {
    useUiStore.setState({ appReady: true });
    render(<App />);
    fireEvent.click(screen.getByRole('button', { name: /nav.gallery/ }));
    expect(useUiStore.getState()).toMatchObject({ mode: 'gallery', showLanding: false });
    act(() => vi.advanceTimersByTime(250)); // the landing page's fade
    expect(sessionStorage.getItem('ostrelo_show_landing')).toBe('false');
    expect(document.querySelector('[data-category]')?.getAttribute('data-category')).toBe('produce');
    expect(screen.queryByRole('button', { name: 'Collapse panel' })).toBeNull();
  });

  it('a stored image model the server refuses costs the start load nothing', async () => {
    useSettingsStore.setState({ imageModel: 'retired-model' });
    useQueueStore.setState({ items: [], outputs: [] });
    ({ requests } = installFakeServer({}, (request) => {
      const url = new URL(request.url);
      const path = url.pathname.replace('/api', '');
      if (path === '/styles' && url.searchParams.get('model') !== 'z-image') {
        return jsonResponse({ detail: 'Unknown image model: retired-model' }, 400, 'Bad Request');
      }
      const answers: Record<string, unknown> = {
        ...ANSWERS,
        '/styles': { styles: [{ key: 'default', name: 'Default', category: 'Core' }], categories: ['Core'] },
        '/queue': { items: [{ id: 'j1', mode: 'image', status: 'complete' }] },
        '/outputs': { outputs: [{ filename: 'a.png', type: 'image' }] },
        '/image-models': { models: [{ key: 'z-image', name: 'Z-Image' }] },
      };
      return jsonResponse(answers[path] ?? {});
    }));
    render(<App />);
    await act(async () => vi.advanceTimersByTimeAsync(0));
    expect(useQueueStore.getState()).toMatchObject({
      items: [{ id: 'j1' }],
      outputs: [{ filename: 'a.png' }],
      styles: [{ key: 'default' }],
      imageModels: [{ key: 'z-image' }],
      initialized: true,
    });
    expect(useSettingsStore.getState().imageModel).toBe('z-image');
    expect(localStorage.getItem('pelmar.imageModel')).toBe('"z-image"');
  });

  it('blocks the context menu everywhere', () => {
    render(<App />);
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });

  it('a view that throws leaves the rest of the studio working', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    standIns({
      gallery: {
        canvas: () => {
          throw new Error('broken view');
        },
      },
    });
    useUiStore.setState({ appReady: true, showLanding: false, mode: 'gallery' });
    render(<App />);
    expect(screen.getByRole('alert')).toHaveTextContent('This view stopped working');
    fireEvent.click(screen.getByRole('button', { name: 'nav.imagine' }));
    expect(screen.getAllByText('canvas')).toHaveLength(1);
  });
});

describe('what the server sends', () => {
  beforeEach(() => useUiStore.setState({ appReady: true, showLanding: false, consoleOpen: false, consoleLogs: [] }));

  it('malformed messages leave the studio mounted, and the console still opens', async () => {
    render(<App />);
    await act(async () => undefined);
    act(() => {
      for (const [, text] of MALFORMED_EVENTS) FakeEventSource.last!.emitText(text);
      FakeEventSource.last!.emit({ type: 'log_line', data: { level: 'warning', message: 'slow disk' } });
    });
    await act(async () => vi.advanceTimersByTimeAsync(200));
    fireEvent.click(screen.getByRole('button', { name: 'Console' }));
    expect(screen.getByText('slow disk')).toBeInTheDocument();
    expect(screen.getByText('1 line')).toBeInTheDocument();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByRole('button', { name: 'Generations' })).toBeInTheDocument();
    expect(screen.queryByText(/Download/)).toBeNull();
  });

  it('a header that fails keeps to its own slot; the rail and canvas go on working', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    // What a line that slipped past the door would do to the console.
    useUiStore.setState({ consoleLogs: [{ level: 'info', message: { text: 'x' } as unknown as string }] });
    render(<App />);
    fireEvent.click(screen.getByRole('button', { name: 'Console' }));
    expect(screen.getByRole('alert')).toHaveAttribute('data-failed-view', 'header');
    fireEvent.click(screen.getByRole('button', { name: 'nav.gallery' }));
    expect(screen.getByText('canvas')).toBeInTheDocument();
    // A new mode tries the header again.
    useUiStore.setState({ consoleOpen: false, consoleLogs: [] });
    fireEvent.click(screen.getByRole('button', { name: 'nav.imagine' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByRole('button', { name: 'Console' })).toBeInTheDocument();
  });
});
