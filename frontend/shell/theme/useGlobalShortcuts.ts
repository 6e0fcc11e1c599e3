import { useEffect } from 'react';
import { deleteOutput } from '../api/client';
import { friendlyError } from '../feedback/friendlyError';
import { showToast } from '../feedback/toast';
import { useQueueStore } from '../stores/queueStore';
import { useUiStore } from '../stores/uiStore';
import { decideShortcut } from './shortcuts';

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
    useQueueStore.getState().refreshOutputs().catch(() => undefined);
    showToast('Output deleted', 'success');
  } catch (error) {
    showToast(friendlyError(error, 'Delete'), 'error');
  }
}

export function useGlobalShortcuts(): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const ui = useUiStore.getState();
      const video = firstShown<HTMLVideoElement>('video');
      const action = decideShortcut(event, { ...ui, hasVideo: video !== null });
      if (action === null) return;
      switch (action) {
        case 'openSettings':
          event.preventDefault();
          ui.setSettingsOpen(true);
          return;
        case 'focusPrompt':
          event.preventDefault();
          setTimeout(() => firstShown<HTMLElement>(`[${PROMPT_FIELD_ATTRIBUTE}]`)?.focus(), 0);
          return;
        case 'closeSettings':
          ui.setSettingsOpen(false);
          break;
        case 'closeGenerations':
          ui.toggleGenerations();
          break;
        case 'clearSelection':
          ui.selectOutput(null);
          break;
        case 'collapsePanel':
          ui.togglePanelForMode();
          break;
        case 'toggleVideo':
          if (video) {
            if (video.paused) void video.play()?.catch(() => undefined);
            else video.pause();
          }
          break;
        case 'deleteOutput':
          void deleteSelected(ui.selectedOutputFilename!);
          break;
      }
      // Marked handled, so one press does one thing.
      event.preventDefault();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, []);
}
