// A mode's views arrive as chunks: the fetch starts on the click that opens the mode, the
// slots stand while they load, each view is drawn as soon as its chunk is in, and a chunk
// that cannot be fetched fails only its own view.
import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ComponentType } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Rail } from '../shell/chrome/Rail';
import { Landing } from '../shell/layout/Landing';
import { ModeCanvas } from '../shell/layout/ModeCanvas';
import { provideModes, type ModeConfig, type ModeRegistry, type ModeViewSource } from '../shell/layout/modeConfig';
import { RightPanel } from '../shell/layout/RightPanel';
import { useUiStore } from '../shell/stores/uiStore';
import { lazyView } from '../shell/layout/lazyView';
import { MODES } from './modes';

function chunk(name: string) {
  let arrive!: () => void;
  let fail!: (error: Error) => void;
  const loaded = new Promise<Record<string, ComponentType>>((resolve, reject) => {
    arrive = () => resolve({ [name]: () => <p>{name} ready</p> });
    fail = reject;
  });
  const load = vi.fn(() => loaded);
  return { view: lazyView(load, name), load, arrive, fail };
}

function provideVelunt(canvas: ModeViewSource, panel: ModeViewSource) {
  const config: ModeConfig = { ...MODES.velunt, canvas, panel, unloadsOnLeave: [] };
  provideModes({ ...MODES, velunt: config } as ModeRegistry);
}

function showMode(canvas: ModeViewSource, panel: ModeViewSource) {
  provideVelunt(canvas, panel);
  useUiStore.setState({ mode: 'velunt', panelCollapsed: {}, showLanding: false });
  render(
    <>
      <ModeCanvas />
      <RightPanel />
    </>,
  );
}

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(() => {
  provideModes(MODES);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('mode views fetched on first use', () => {
  it('the panel frame stands while the views load, and each view shows once its chunk arrives', async () => {
    const canvas = chunk('Canvas');
    const panel = chunk('Panel');
    showMode(canvas.view, panel.view);
    expect(screen.getByRole('button', { name: 'Collapse panel' })).toBeInTheDocument();
    expect(document.querySelectorAll('[aria-busy="true"]')).toHaveLength(2);

    await act(async () => panel.arrive());
    expect(screen.getByText('Panel ready')).toBeInTheDocument();
    expect(screen.queryByText('Canvas ready')).toBeNull();

    await act(async () => canvas.arrive());
    expect(screen.getByText('Canvas ready')).toBeInTheDocument();
    expect(document.querySelector('[aria-busy="true"]')).toBeNull();
  });

  it('a view is drawn as soon as its chunk is in: no timer holds the reveal back', async () => {
    vi.useFakeTimers();
    const canvas = chunk('Canvas');
    const panel = chunk('Panel');
    showMode(canvas.view, panel.view);
    // No time passes: only the chunks' promises settle.
    await act(async () => {
      canvas.arrive();
      panel.arrive();
    });
    expect(screen.getByText('Canvas ready')).toBeInTheDocument();
    expect(screen.getByText('Panel ready')).toBeInTheDocument();
  });

  it.each(['canvas', 'panel'] as const)('a %s whose chunk cannot be fetched fails alone, in its own slot', async (broken) => {
    const views = { canvas: chunk('Canvas'), panel: chunk('Panel') };
    showMode(views.canvas.view, views.panel.view);
    const working = broken === 'canvas' ? views.panel : views.canvas;
    await act(async () => {
      views[broken].fail(new Error('Failed to fetch dynamically imported module'));
      working.arrive();
    });
    expect(screen.getByRole('alert')).toHaveAttribute('data-failed-view', `velunt ${broken}`);
    expect(screen.getByText(`${broken === 'canvas' ? 'Panel' : 'Canvas'} ready`)).toBeInTheDocument();
  });

  it('a chunk that failed is fetched again the next time', async () => {
    let attempt = 0;
    const load = vi.fn(() => (++attempt === 1 ? Promise.reject(new Error('offline')) : Promise.resolve({ View: () => <p>back</p> })));
    const view = lazyView(load, 'View');
    await expect(view.load()).rejects.toThrow('offline');
    await expect(view.load()).resolves.toBeTypeOf('function');
    expect(load).toHaveBeenCalledTimes(2);
  });
});

describe('the click that opens a mode starts fetching it', () => {
  it.each([
    ['the rail', () => render(<Rail />), () => fireEvent.click(document.querySelector('nav [data-mode="velunt"]')!)],
    ['the landing page', () => render(<Landing />), () => fireEvent.click(document.querySelector('[data-mode="velunt"]')!)],
  ])('from %s: both views are asked for before anything renders them', (_where, mount, click) => {
    const canvas = chunk('Canvas');
    const panel = chunk('Panel');
    provideVelunt(canvas.view, panel.view);
    useUiStore.setState({ mode: 'image', showLanding: true });
    mount();
    click();
    expect(canvas.load).toHaveBeenCalledTimes(1);
    expect(panel.load).toHaveBeenCalledTimes(1);
    expect(useUiStore.getState().mode).toBe('velunt');
  });

  it('under the landing page no mode view is mounted, so no mode chunk is fetched at start', () => {
    const canvas = chunk('Canvas');
    const panel = chunk('Panel');
    provideVelunt(canvas.view, panel.view);
    useUiStore.setState({ mode: 'velunt', panelCollapsed: {}, showLanding: true });
    render(
      <>
        <ModeCanvas />
        <RightPanel />
      </>,
    );
    expect(canvas.load).not.toHaveBeenCalled();
    expect(panel.load).not.toHaveBeenCalled();
  });
});
