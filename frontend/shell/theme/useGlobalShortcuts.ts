import { useEffect } from 'react';
import { deleteOutput } from '../api/client';
import { friendlyError } from '../feedback/friendlyError';
import { showToast } from '../feedback/toast';
import { useQueueStore } from '../stores/queueStore';
import { useUiStore } from '../stores/uiStore';
import { pageCommands, pickCommand, registerCommands, registeredCommands, type PageActions } from './shortcuts';

/** The composer marks its prompt field with this attribute; Ctrl/Cmd+N focuses it. */
export const PROMPT_FIELD_ATTRIBUTE = 'data-prompt-field';

/**
 * The first element for the selector that is not kept out of sight: a collapsed panel
 * stays mounted under a hidden ancestor, and its prompt field or video is not the one meant.
 */
function firstShown<T extends Element>(selector: string): T | null {
  for (const element of document.querySelectorAll<T>(selector)) {
    if (!element.closest('[hidden]')) return element;
  }
  return null;
}

async function deleteSelected(filename: string) {
  try {
    await deleteOutput(filename);
    useUiStore.getState().selectOutput(null);
    useQueueStore
      .getState()
      .refreshOutputs()
      .catch(() => undefined);
    showToast('Output deleted', 'success');
  } catch (error) {
    showToast(friendlyError(error, 'Delete'), 'error');
  }
}

function liveActions(video: () => HTMLVideoElement | null): PageActions {
  const ui = () => useUiStore.getState();
  return {
    openSettings: () => ui().setSettingsOpen(true),
    focusPrompt: () => setTimeout(() => firstShown<HTMLElement>(`[${PROMPT_FIELD_ATTRIBUTE}]`)?.focus(), 0),
    closeSettings: () => ui().setSettingsOpen(false),
    closeGenerations: () => ui().toggleGenerations(),
    clearSelection: () => ui().selectOutput(null),
    collapsePanel: () => ui().togglePanelForMode(),
    toggleVideo: () => {
      const shown = video();
      if (!shown) return;
      if (shown.paused) void shown.play()?.catch(() => undefined);
      else shown.pause();
    },
    deleteOutput: () => void deleteSelected(ui().selectedOutputFilename!),
  };
}

/** Registers the page's commands and runs, for each key press, the one the precedence picks. */
export function useGlobalShortcuts(): void {
  useEffect(() => {
    const video = () => firstShown<HTMLVideoElement>('video');
    const state = () => ({ ...useUiStore.getState(), hasVideo: video() !== null });
    const unregister = registerCommands(pageCommands(state, liveActions(video)));
    const onKeyDown = (event: KeyboardEvent) => {
      const command = pickCommand(registeredCommands(), event);
      if (!command) return;
      // Marked handled, so one press does one thing.
      event.preventDefault();
      command.perform();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      unregister();
    };
  }, []);
}
