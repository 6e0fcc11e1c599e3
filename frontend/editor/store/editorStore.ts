// useEditorStore: the timeline editor's one store. The open document lives in separate fields;
// every change to it marks it dirty and is saved 2 s after the last one, never two saves at
// once, and a change made while a save runs is saved by the next.
import { create } from 'zustand';
import { createAutoSave, type TimerSeam } from '../../shell/stores/autoSave';
import { registerPendingSaves } from '../../shell/stores/pendingSaves';
import { registerStoreReset } from '../../shell/stores/storeReset';
import * as editorClient from '../editorClient';
import * as model from '../model';
import { editActions } from './editActions';
import { autosaveDelayMs, initialEditorFields, type EditorState } from './editorState';
import { exportActions } from './exportActions';
import { projectActions, type DocumentSaves } from './projectActions';
import { makeKit, type EditorClientApi } from './storeKit';
import { saveWhenLeaving } from './leaveSave';
import { dropUnsaved, keepUnsaved, sendUnsaved } from './unsavedDocument';
import { viewActions } from './viewActions';

export interface EditorStoreOptions {
  client?: EditorClientApi;
  timers?: TimerSeam;
}

export function createEditorStore({ client = editorClient, timers }: EditorStoreOptions = {}) {
  // Counts changes, so a save can tell whether the document moved on while it was sent.
  let changes = 0;
  let autoSave: ReturnType<typeof createAutoSave<void>>;
  // The change count of the document kept on the machine as the page went away, until a save covers it.
  let kept: { id: string; at: number } | null = null;
  let sending: Promise<void> = Promise.resolve();

  const store = create<EditorState>()((set, get) => {
    const write = async (leaving = false) => {
      const s = get();
      if (!s.currentProjectId || !s.isDirty) return;
      const id = s.currentProjectId;
      const sentAt = changes;
      const data = model.buildProjectDocument(s);
      const keepalive = leaving && client.outlivesPage(data);
      if (leaving && !keepalive) {
        // Sent all the same (the page may live on, hidden), and kept until the server has it.
        keepUnsaved({ projectId: id, base: s.savedStamp ?? '', data });
        kept = { id, at: sentAt };
      }
      try {
        const answer = await client.updateEditorProject(id, undefined, data, { keepalive });
        if (kept?.id === id && kept.at <= sentAt) {
          dropUnsaved();
          kept = null;
        }
        if (get().currentProjectId !== id) return;
        const saved = { lastSavedAt: Date.now(), savedStamp: answer.updated_at ?? null };
        set(changes === sentAt ? { isDirty: false, ...saved } : saved);
      } catch (err) {
        // Still dirty: the next change schedules the next attempt.
        console.error('Failed to save project:', err);
      }
    };
    autoSave = createAutoSave<void>({ save: () => write(), delayMs: autosaveDelayMs, timers });
    const saves: DocumentSaves = {
      flush: () => autoSave.flush(),
      cancel: () => autoSave.cancel(),
      write: () => {
        autoSave.schedule();
        return autoSave.flush();
      },
      // Not queued behind a save under way: the page may be gone before that one ends.
      leave: () => void write(true),
      // One at a time: the list and an opening may both ask as the editor opens.
      sendKept: (projectId) => (sending = sending.then(() => sendUnsaved(client, projectId))),
    };
    const markDirty = () => {
      changes += 1;
      set({ isDirty: true });
      autoSave.schedule();
    };
    const kit = makeKit(set, get, client, markDirty);
    return {
      ...initialEditorFields(),
      ...projectActions(kit, saves),
      ...editActions(kit),
      ...viewActions(kit),
      ...exportActions(kit),
    };
  });
  // The unsaved change now, not after its delay, and whatever save is under way, to its end.
  const finish = async () => {
    if (store.getState().isDirty) autoSave.schedule();
    await autoSave.flush();
  };
  return { store, forget: () => autoSave.cancel(), finish };
}

const editor = createEditorStore();
if (typeof window !== 'undefined') saveWhenLeaving(editor.store);
registerPendingSaves(editor.finish);

export const useEditorStore = registerStoreReset(editor.store, editor.forget);
