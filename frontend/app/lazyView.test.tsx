// A mode's views arrive as chunks: the slots stand while they load, and a chunk that
// cannot be fetched fails only its own view.
import { act, render, screen } from '@testing-library/react';
import type { ComponentType } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ModeCanvas } from '../shell/layout/ModeCanvas';
import { provideModes, type ModeRegistry, type ModeConfig } from '../shell/layout/modeConfig';
import { RightPanel } from '../shell/layout/RightPanel';
import { useUiStore } from '../shell/stores/uiStore';
import { lazyView } from './lazyView';
import { MODES } from './modes';

function chunk(name: string) {
  let arrive!: () => void;
  let fail!: (error: Error) => void;
  const loaded = new Promise<Record<string, ComponentType>>((resolve, reject) => {
    arrive = () => resolve({ [name]: () => <p>{name} ready</p> });
    fail = reject;
  });
  return { view: lazyView(() => loaded, name), arrive, fail };
}

function showMode(canvas: ComponentType, panel: ComponentType) {
  const config: ModeConfig = { category: 'make', titleKey: 'nav.x', canvas, panel, unloadsOnLeave: [], labels: null };
  provideModes({ ...MODES, velunt: config } as ModeRegistry);
  useUiStore.setState({ mode: 'velunt', panelCollapsed: {} });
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
});
