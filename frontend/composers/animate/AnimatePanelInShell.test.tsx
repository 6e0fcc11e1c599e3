// The Animate panel inside the right panel with the studio's global shortcuts: what one
// Escape closes, and what survives collapsing the panel.
import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { composeStudio } from '../../app/compose';
import { RightPanel } from '../../shell/layout/RightPanel';
import { useQueueStore, useSettingsStore, useUiStore } from '../../shell/stores';
import { useGlobalShortcuts } from '../../shell/theme/useGlobalShortcuts';
import { installFakeServer } from '../../test/fakeServer';

beforeAll(async () => {
  composeStudio();
  // Fetched ahead, as a loaded machine may take longer than a query waits to transform it.
  await import('./AnimatePanel');
});

function Studio() {
  useGlobalShortcuts();
  return <RightPanel />;
}

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  useSettingsStore.setState({ enhancePrompt: true, videoMode: 'fast' });
  useQueueStore.setState({ items: [], outputs: [] });
  useUiStore.setState({
    mode: 'video',
    showLanding: false,
    panelCollapsed: {},
    reusePayload: null,
    selectedOutputFilename: null,
    generationsOpen: false,
    settingsOpen: false,
  });
  installFakeServer({ 'GET /api/outputs': { json: { outputs: [{ filename: 'img_a.png', type: 'image' }] } } });
});
afterEach(() => vi.unstubAllGlobals());

// The panel is a chunk of its own, in place once it has arrived.
async function renderStudio() {
  render(<Studio />);
  await screen.findByTestId('frame-slot-first');
}

const escape = () => fireEvent.keyDown(document.body, { key: 'Escape' });
const collapsed = () => useUiStore.getState().panelCollapsed.video === true;
const firstSlot = () => screen.getByTestId('frame-slot-first');

describe('Animate panel in the studio', () => {
  it('Escape with the frame-slot menu open closes the menu only', async () => {
    await renderStudio();
    await userEvent.click(firstSlot());
    expect(screen.getByRole('menu')).toBeInTheDocument();
    escape();
    expect(screen.queryByRole('menu')).toBeNull();
    expect(collapsed()).toBe(false);
  });

  it('Escape with the gallery picker open closes the picker only; the next one collapses the panel', async () => {
    await renderStudio();
    await userEvent.click(firstSlot());
    await userEvent.click(screen.getByRole('menuitem', { name: 'Gallery' }));
    expect(await screen.findByRole('dialog', { name: 'Select First Frame' })).toBeInTheDocument();
    escape();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(collapsed()).toBe(false);
    escape();
    expect(collapsed()).toBe(true);
  });

  it('collapsing and reopening keeps the typed prompt and the chosen frame', async () => {
    await renderStudio();
    await userEvent.click(screen.getByRole('tab', { name: 'Image' }));
    await userEvent.click(firstSlot());
    await userEvent.click(screen.getByRole('menuitem', { name: 'Gallery' }));
    await userEvent.click(await screen.findByTitle('img_a.png'));
    await userEvent.type(screen.getByLabelText('Video prompt'), 'the tide rolls in');
    escape();
    expect(collapsed()).toBe(true);
    expect(screen.getByTestId('right-panel-content')).not.toBeVisible();
    await userEvent.click(screen.getByRole('button', { name: 'Expand panel' }));
    expect(screen.getByLabelText('Video prompt')).toHaveValue('the tide rolls in');
    expect(within(firstSlot()).getByRole('img')).toHaveAttribute('src', 'http://localhost:8000/api/outputs/img_a.png');
  });
});
