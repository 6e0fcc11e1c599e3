import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useUiStore } from '../stores/uiStore';
import type { ComponentType } from 'react';
import { provideModes, type CollapsedStripProps, type ModeRegistry, type ModeConfig } from './modeConfig';
import { RightPanel } from './RightPanel';

const canvas = () => null;
const withPanel = (panel: ComponentType, collapsedStrip?: ComponentType<CollapsedStripProps>): ModeConfig => ({
  category: 'make',
  titleKey: 'nav.x',
  canvas,
  panel,
  collapsedStrip,
  unloadsOnLeave: [],
  labels: null,
});

// A small registry: the modes under test carry the tests' own panels, the rest fall back to a bare image mode.
function provide(configs: Partial<ModeRegistry>) {
  const bare: ModeConfig = { category: 'make', titleKey: 'nav.y', canvas, unloadsOnLeave: [], labels: null };
  provideModes({ image: bare, ...configs } as ModeRegistry);
}

beforeEach(() => useUiStore.setState({ mode: 'image', panelCollapsed: {}, showLanding: false }));

function showPanel(panel: ComponentType) {
  provide({ velunt: withPanel(panel) });
  useUiStore.setState({ mode: 'velunt' });
  render(<RightPanel />);
}

describe('right panel', () => {
  it('collapsing hides the panel without unmounting it, so what was typed is still there', () => {
    showPanel(() => <input aria-label="Prompt" />);
    fireEvent.change(screen.getByLabelText('Prompt'), { target: { value: 'neon rain' } });
    fireEvent.click(screen.getByRole('button', { name: 'Collapse panel' }));
    expect(useUiStore.getState().panelCollapsed.velunt).toBe(true);
    expect(screen.getByTestId('right-panel-content')).not.toBeVisible();
    fireEvent.click(screen.getByRole('button', { name: 'Expand panel' }));
    expect(useUiStore.getState().panelCollapsed.velunt).toBe(false);
    expect(screen.getByLabelText('Prompt')).toBeVisible();
    expect(screen.getByLabelText('Prompt')).toHaveValue('neon rain');
  });

  it('collapsing pauses what the hidden panel was playing', () => {
    const pause = vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => undefined);
    showPanel(() => <audio data-testid="preview" />);
    expect(pause).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Collapse panel' }));
    expect(pause.mock.contexts).toEqual([screen.getByTestId('preview')]);
    pause.mockRestore();
  });

  it('leaving the mode starts its panel afresh', () => {
    showPanel(() => <input aria-label="Prompt" />);
    fireEvent.change(screen.getByLabelText('Prompt'), { target: { value: 'neon rain' } });
    act(() => useUiStore.getState().setMode('gallery'));
    act(() => useUiStore.getState().setMode('velunt'));
    expect(screen.getByLabelText('Prompt')).toHaveValue('');
  });

  it('a collapsed strip gets a way to expand the panel', () => {
    const Strip = vi.fn(({ expand }: { expand: () => void }) => (
      <button type="button" onClick={expand}>
        Crop
      </button>
    ));
    provide({ brisquel: withPanel(() => <p>tools</p>, Strip) });
    useUiStore.setState({ mode: 'brisquel', panelCollapsed: { brisquel: true } });
    render(<RightPanel />);
    fireEvent.click(screen.getByRole('button', { name: 'Crop' }));
    expect(useUiStore.getState().panelCollapsed.brisquel).toBe(false);
  });
});
