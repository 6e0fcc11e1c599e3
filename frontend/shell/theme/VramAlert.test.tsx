import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer, jsonResponse } from '../../test/fakeServer';
import { useUiStore } from '../stores/uiStore';
import { VramAlert } from './VramAlert';

vi.mock('../feedback/toast', () => ({ showToast: vi.fn() }));
const { showToast } = await import('../feedback/toast');

beforeEach(() => {
  useUiStore.setState({ vramAlert: 'VRAM guard: blocked', mode: 'image' });
  vi.mocked(showToast).mockClear();
});
afterEach(() => vi.unstubAllGlobals());

describe('VRAM alert', () => {
  it('flushes, says how much is free and closes', async () => {
    let answer!: (response: Response) => void;
    const { requests } = installFakeServer({}, () => new Promise((resolve) => (answer = resolve)));
    render(<VramAlert />);
    fireEvent.click(screen.getByRole('button', { name: 'Flush VRAM' }));
    const busy = await screen.findByRole('button', { name: 'Flushing...' });
    expect(busy).toBeDisabled();
    answer(jsonResponse({ before_gb: 0.4, after_gb: 9.5 }));
    await vi.waitFor(() => expect(useUiStore.getState().vramAlert).toBeNull());
    expect(showToast).toHaveBeenCalledWith('VRAM flushed: 0.4 GB -> 9.5 GB free', 'success');
    expect(requests[0]).toMatchObject({ method: 'POST', headers: {} });
  });

  it('stays open when the flush fails and enables the button again', async () => {
    installFakeServer({}, () => jsonResponse({ detail: 'busy' }, 500));
    render(<VramAlert />);
    fireEvent.click(screen.getByRole('button', { name: 'Flush VRAM' }));
    expect(await screen.findByRole('button', { name: 'Flush VRAM' })).toBeEnabled();
    expect(showToast).toHaveBeenCalledWith('Failed to flush VRAM', 'error');
    expect(useUiStore.getState().vramAlert).not.toBeNull();
  });

  it('"Switch to Gallery" closes it and changes the mode without unloading', () => {
    const { requests } = installFakeServer();
    useUiStore.setState({ mode: 'quimbel' });
    render(<VramAlert />);
    fireEvent.click(screen.getByRole('button', { name: 'Switch to Gallery' }));
    expect(useUiStore.getState()).toMatchObject({ vramAlert: null, mode: 'gallery' });
    expect(requests).toEqual([]);
  });

  it('closes on the backdrop but not on the box', () => {
    render(<VramAlert />);
    fireEvent.click(screen.getByRole('alertdialog'));
    expect(useUiStore.getState().vramAlert).not.toBeNull();
    fireEvent.click(screen.getByRole('alertdialog').parentElement!);
    expect(useUiStore.getState().vramAlert).toBeNull();
  });
});
