// Projects and media: the list, opening, creating, renaming, deleting and saving. Failures go
// to the developer console and leave the state as it was.
import * as model from '../model';
import type { EditorProject } from '../editorRecords';
import type { EditorActions, EditorFields } from './editorState';
import type { StoreKit } from './storeKit';

type ProjectActions = Pick<
  EditorActions,
  | 'init'
  | 'loadProject'
  | 'createProject'
  | 'renameProject'
  | 'deleteProject'
  | 'saveProject'
  | 'saveBeforeLeaving'
  | 'closeProject'
  | 'refreshMediaBin'
>;

/** The saving side the store keeps outside its state. */
export interface DocumentSaves {
  /** Saves a pending change now, after any save already running. */
  flush(): Promise<void>;
  /** Drops a pending change, as when its project is deleted. */
  cancel(): void;
  /** Writes the document as it is now; the dirty mark clears only if nothing changed meanwhile. */
  write(): Promise<void>;
  /** Writes a pending change at once with a request that outlives the page, or keeps it on the machine where none can carry it. */
  leave(): void;
  /** Sends a change kept when a page went away (of the project given, or any), before the project is read. */
  sendKept(projectId?: string): Promise<void>;
}

/**
 * What opening a document resets. Nothing of the project open before survives: its
 * selection, subtitles and their style, ducking, history, dirty mark and export choices all go.
 */
function opened(id: string | null, parts: model.DocumentParts, savedStamp: string | null = null): Partial<EditorFields> {
  return {
    currentProjectId: id,
    savedStamp,
    ...parts,
    playheadPosition: 0,
    selectedClipIds: new Set(),
    inspectedClipId: null,
    isDirty: false,
    lastSavedAt: null,
    undoStack: [],
    redoStack: [],
    editorMode: 'edit',
    exportForm: null,
  };
}

export function projectActions({ set, get, client }: StoreKit, saves: DocumentSaves): ProjectActions {
  return {
    async init() {
      try {
        await saves.sendKept();
        set({ projects: await client.listEditorProjects() });
      } catch {
        // The list stays as it was; the next visit asks again.
      }
    },

    async loadProject(id) {
      try {
        // The open project's last edits are written before another replaces it.
        await saves.flush();
        await saves.sendKept(id);
        const project = await client.getEditorProject(id);
        set(opened(project.id ?? id, model.readStoredDocument(project, model.defaultSubtitleStyle), project.updated_at));
      } catch (err) {
        console.error('Failed to load project:', err);
      }
    },

    async createProject(name) {
      try {
        await saves.flush();
        const project: EditorProject = await client.createEditorProject(name);
        set({ projects: [...get().projects, project], ...opened(project.id, model.emptyDocumentParts(), project.updated_at) });
      } catch (err) {
        console.error('Failed to create project:', err);
      }
    },

    async renameProject(id, name) {
      try {
        await client.updateEditorProject(id, name);
        set({ projects: get().projects.map((p) => (p.id === id ? { ...p, name } : p)) });
      } catch (err) {
        console.error('Failed to rename project:', err);
      }
    },

    async deleteProject(id) {
      // A pending save of the project being deleted has nowhere to go.
      if (get().currentProjectId === id) saves.cancel();
      try {
        await client.deleteEditorProject(id);
        set({
          projects: get().projects.filter((p) => p.id !== id),
          ...(get().currentProjectId === id ? opened(null, model.emptyDocumentParts()) : {}),
        });
      } catch (err) {
        console.error('Failed to delete project:', err);
      }
    },

    async saveProject() {
      const s = get();
      if (!s.currentProjectId || !s.isDirty) return;
      await saves.write();
    },

    saveBeforeLeaving() {
      const s = get();
      if (s.currentProjectId && s.isDirty) saves.leave();
    },

    async closeProject() {
      if (get().currentProjectId === null) return true;
      // Written now even when an earlier attempt failed and nothing is scheduled.
      await saves.write();
      // A failed save keeps the project open rather than losing its changes.
      if (get().isDirty) return false;
      set(opened(null, model.emptyDocumentParts()));
      try {
        set({ projects: await client.listEditorProjects() });
      } catch {
        // The list stays as it was.
      }
      return true;
    },

    async refreshMediaBin() {
      try {
        set({ mediaBin: await client.listEditorMedia() });
      } catch {
        // The pool keeps what it listed.
      }
    },
  };
}
