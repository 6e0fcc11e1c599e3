// A change made in the last moments before the page is hidden, reloaded or closed is written
// then, rather than waiting for the automatic save the page may not live to run.
import type { StoreApi } from 'zustand';
import type { EditorState } from './editorState';

export function saveWhenLeaving(store: Pick<StoreApi<EditorState>, 'getState'>, win: Window = window): () => void {
  const leave = () => store.getState().saveBeforeLeaving();
  const hidden = () => {
    if (win.document.visibilityState === 'hidden') leave();
  };
  win.addEventListener('pagehide', leave);
  win.document.addEventListener('visibilitychange', hidden);
  return () => {
    win.removeEventListener('pagehide', leave);
    win.document.removeEventListener('visibilitychange', hidden);
  };
}
