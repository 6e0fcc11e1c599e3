import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useUiStore } from '../stores/uiStore';
import { MODE_TABLE } from './modeTable';
import { hasRightPanel } from './modes';
import { RightPanel } from './RightPanel';

beforeEach(() => useUiStore.setState({ mode: 'image', panelCollapsed: {} }));

describe('right panel', () => {
  it.each([
    ['image', true],
    ['brisquel', true],
    ['gallery', false],
    ['orbek', false],
    ['characters', false],
    ['styles', false],
    ['fiskarel', false],
  ] as const)('%s has a panel: %s', (mode, expected) => {
    expect(hasRightPanel(mode)).toBe(expected);
    expect(Boolean(MODE_TABLE[mode].panel)).toBe(expected);
  });

  it('collapsing hides the panel without unmounting it, so what was typed is still there', () => {
    const original = MODE_TABLE.velunt.panel;
    MODE_TABLE.velunt.panel = () => <input aria-label="Prompt" />;
    useUiStore.setState({ mode: 'velunt' });
    render(<RightPanel />);
    fireEvent.change(screen.getByLabelText('Prompt'), { target: { value: 'neon rain' } });
    fireEvent.click(screen.getByRole('button', { name: 'Collapse panel' }));
    expect(useUiStore.getState().panelCollapsed.velunt).toBe(true);
    expect(screen.getByTestId('right-panel-content')).not.toBeVisible();
    fireEvent.click(screen.getByRole('button', { name: 'Expand panel' }));
    expect(useUiStore.getState().panelCollapsed.velunt).toBe(false);
    expect(screen.getByLabelText('Prompt')).toBeVisible();
    expect(screen.getByLabelText('Prompt')).toHaveValue('neon rain');
    MODE_TABLE.velunt.panel = original;
  });

  it('collapsing pauses what the hidden panel was playing', () => {
    const pause = vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => undefined);
    const original = MODE_TABLE.velunt.panel;
    MODE_TABLE.velunt.panel = () => <audio data-testid="preview" />;
    useUiStore.setState({ mode: 'velunt' });
    render(<RightPanel />);
    expect(pause).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Collapse panel' }));
    expect(pause.mock.contexts).toEqual([screen.getByTestId('preview')]);
    MODE_TABLE.velunt.panel = original;
    pause.mockRestore();
  });

  it('leaving the mode starts its panel afresh', () => {
    const original = MODE_TABLE.velunt.panel;
    MODE_TABLE.velunt.panel = () => <input aria-label="Prompt" />;
    useUiStore.setState({ mode: 'velunt' });
    render(<RightPanel />);
    fireEvent.change(screen.getByLabelText('Prompt'), { target: { value: 'neon rain' } });
    act(() => useUiStore.getState().setMode('gallery'));
    act(() => useUiStore.getState().setMode('velunt'));
    expect(screen.getByLabelText('Prompt')).toHaveValue('');
    MODE_TABLE.velunt.panel = original;
  });

  it('a collapsed strip gets a way to expand the panel', () => {
    const Strip = vi.fn(({ expand }: { expand: () => void }) => (
      <button type="button" onClick={expand}>
        Crop
      </button>
    ));
    const original = MODE_TABLE.brisquel.collapsedStrip;
    MODE_TABLE.brisquel.collapsedStrip = Strip;
    useUiStore.setState({ mode: 'brisquel', panelCollapsed: { brisquel: true } });
    render(<RightPanel />);
    fireEvent.click(screen.getByRole('button', { name: 'Crop' }));
    expect(useUiStore.getState().panelCollapsed.brisquel).toBe(false);
    MODE_TABLE.brisquel.collapsedStrip = original;
  });
});
