import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useUiStore } from '../stores/uiStore';
import { MODE_TABLE } from './modeTable';
import { hasRightPanel } from './modes';
import { RightPanel } from './RightPanel';

beforeEach(() => useUiStore.setState({ mode: 'image', panelCollapsed: {} }));

// Tests stand a small panel of their own in for the Retexture one; it goes back after each.
const retexturePanel = MODE_TABLE.velunt.panel;
afterEach(() => {
  MODE_TABLE.velunt.panel = retexturePanel;
});

function showPanel(panel: NonNullable<typeof retexturePanel>) {
  MODE_TABLE.velunt.panel = panel;
  useUiStore.setState({ mode: 'velunt' });
  render(<RightPanel />);
}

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
    const original = MODE_TABLE.brisquel.collapsedStrip;
    MODE_TABLE.brisquel.collapsedStrip = Strip;
    useUiStore.setState({ mode: 'brisquel', panelCollapsed: { brisquel: true } });
    render(<RightPanel />);
    fireEvent.click(screen.getByRole('button', { name: 'Crop' }));
    expect(useUiStore.getState().panelCollapsed.brisquel).toBe(false);
    MODE_TABLE.brisquel.collapsedStrip = original;
  });
});
