import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer, jsonResponse } from '../../test/fakeServer';
import { Modal } from '../dialogs/Modal';
import { useUiStore } from '../stores/uiStore';
import { useGlobalShortcuts } from './useGlobalShortcuts';

vi.mock('../feedback/toast', () => ({ showToast: vi.fn() }));
const { showToast } = await import('../feedback/toast');

function Harness({ modalOpen = false, onClose = () => undefined }: { modalOpen?: boolean; onClose?: () => void }) {
  useGlobalShortcuts();
  return (
    <>
      <input aria-label="prompt" data-prompt-field="" />
      <Modal open={modalOpen} onClose={onClose} title="Resize" />
    </>
  );
}

beforeEach(() => {
  useUiStore.setState({ mode: 'image', settingsOpen: false, generationsOpen: false, selectedOutputFilename: null, panelCollapsed: {} });
  vi.mocked(showToast).mockClear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => vi.unstubAllGlobals());

describe('global shortcuts', () => {
  it('Delete removes the selected output, clears it and reloads the list', async () => {
    const { requests } = installFakeServer({}, (request) => jsonResponse(request.method === 'GET' ? { outputs: [] } : {}));
    useUiStore.setState({ selectedOutputFilename: 'my shot.png' });
    render(<Harness />);
    fireEvent.keyDown(document.body, { key: 'Delete' });
    await vi.waitFor(() => expect(showToast).toHaveBeenCalledWith('Output deleted', 'success'));
    expect(requests.map((r) => `${r.method} ${r.url.split('/api')[1]}`)).toEqual(['DELETE /outputs/my%20shot.png', 'GET /outputs']);
    expect(useUiStore.getState().selectedOutputFilename).toBeNull();
  });

  it('a failed delete keeps the selection and toasts the wording', async () => {
    installFakeServer({}, () => jsonResponse({}, 403));
    useUiStore.setState({ selectedOutputFilename: 'a.png' });
    render(<Harness />);
    fireEvent.keyDown(document.body, { key: 'Delete' });
    await vi.waitFor(() => expect(showToast).toHaveBeenCalledWith('Access denied', 'error'));
    expect(useUiStore.getState().selectedOutputFilename).toBe('a.png');
  });

  it('Delete typed in a field deletes nothing', () => {
    const { requests } = installFakeServer();
    useUiStore.setState({ selectedOutputFilename: 'a.png' });
    render(<Harness />);
    fireEvent.keyDown(screen.getByLabelText('prompt'), { key: 'Delete' });
    expect(requests).toEqual([]);
  });

  it('one Escape closes the open dialog and nothing else', () => {
    const onClose = vi.fn();
    useUiStore.setState({ selectedOutputFilename: 'a.png' });
    render(<Harness modalOpen onClose={onClose} />);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(useUiStore.getState().selectedOutputFilename).toBe('a.png');
    expect(useUiStore.getState().panelCollapsed.image).toBeUndefined();
  });

  it('Escape collapses the panel once and then does nothing', () => {
    render(<Harness />);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(useUiStore.getState().panelCollapsed.image).toBe(true);
  });

  it('Ctrl+N focuses the prompt field after a zero-delay timer', () => {
    vi.useFakeTimers();
    render(<Harness />);
    const event = fireEvent.keyDown(document.body, { key: 'n', ctrlKey: true });
    expect(event).toBe(false);
    act(() => vi.runAllTimers());
    expect(document.activeElement).toBe(screen.getByLabelText('prompt'));
    vi.useRealTimers();
  });

  it.each([
    ['its composer keeps hidden', false],
    ['sits in a collapsed panel', true],
  ])('Ctrl+N passes over a prompt field that %s', (_name, insideHidden) => {
    vi.useFakeTimers();
    const field = document.createElement('div');
    field.setAttribute('data-prompt-field', '');
    field.tabIndex = 0;
    const hidden = insideHidden ? document.createElement('div') : field;
    if (insideHidden) hidden.append(field);
    hidden.hidden = true;
    document.body.prepend(hidden);
    render(<Harness />);
    fireEvent.keyDown(document.body, { key: 'n', ctrlKey: true });
    act(() => vi.runAllTimers());
    expect(document.activeElement).toBe(screen.getByLabelText('prompt'));
    hidden.remove();
    vi.useRealTimers();
  });

  it('Space plays the first video and keeps the page from scrolling', () => {
    render(<Harness />);
    const video = document.createElement('video');
    const play = vi.fn(() => Promise.resolve());
    Object.defineProperty(video, 'paused', { value: true });
    video.play = play;
    document.body.append(video);
    const notPrevented = fireEvent.keyDown(document.body, { key: ' ' });
    video.remove();
    expect(play).toHaveBeenCalled();
    expect(notPrevented).toBe(false);
  });

  it('Space leaves a video in a collapsed panel alone', () => {
    render(<Harness />);
    const collapsed = document.createElement('div');
    collapsed.hidden = true;
    const video = document.createElement('video');
    const play = vi.fn(() => Promise.resolve());
    Object.defineProperty(video, 'paused', { value: true });
    video.play = play;
    collapsed.append(video);
    document.body.append(collapsed);
    const notPrevented = fireEvent.keyDown(document.body, { key: ' ' });
    collapsed.remove();
    expect(play).not.toHaveBeenCalled();
    expect(notPrevented).toBe(true);
  });
});
