// A change the page could not send as it went away (its document too large for a request that
// outlives the page) waits in local storage, and is sent when the editor next opens: only onto
// the server's copy it was made on, so it never overwrites a later save made elsewhere.
import { ServerReason } from '../../shell/feedback/friendlyError';
import { showToast } from '../../shell/feedback/toast';
import { localStore, readJson, type StorageSource } from '../../shell/stores/storage';
import type { EditorDocument } from '../model';
import type { EditorClientApi } from './storeKit';

export const unsavedDocumentKey = 'ostrelo_editor_unsaved';

export interface UnsavedDocument {
  projectId: string;
  /** The server's `updated_at` of the copy the change was made on. */
  base: string;
  data: EditorDocument;
  /** Found older than the server's copy: kept aside, never sent. */
  setAside?: boolean;
}

export const setAsideMessage = (name: string) =>
  `Unsaved changes to "${name}" from a closed page were set aside: the project was saved since.`;

function read(source: StorageSource): UnsavedDocument | null {
  const kept = readJson(source, unsavedDocumentKey) as Partial<UnsavedDocument> | undefined;
  if (!kept || typeof kept.projectId !== 'string' || typeof kept.base !== 'string' || !kept.data) return null;
  return kept as UnsavedDocument;
}

function store(source: StorageSource, kept: UnsavedDocument): void {
  try {
    source()?.setItem(unsavedDocumentKey, JSON.stringify(kept));
  } catch (err) {
    // A full storage: the change goes only with the request sent beside it.
    console.error('Failed to keep the unsaved project:', err);
  }
}

export function keepUnsaved(kept: UnsavedDocument, source: StorageSource = localStore): void {
  store(source, kept);
}

export function dropUnsaved(source: StorageSource = localStore): void {
  try {
    source()?.removeItem(unsavedDocumentKey);
  } catch {
    // Nothing readable is left to drop.
  }
}

/**
 * Sends a kept change (of the project given, or of any when none is) as that project's save,
 * then drops it. Left for the next opening when the server cannot be reached.
 */
export async function sendUnsaved(client: EditorClientApi, projectId?: string, source: StorageSource = localStore): Promise<void> {
  const kept = read(source);
  if (!kept || kept.setAside || (projectId !== undefined && kept.projectId !== projectId)) return;
  try {
    const server = await client.getEditorProject(kept.projectId);
    const current = server.data ?? server.manifest ?? null;
    if (JSON.stringify(current) === JSON.stringify(kept.data)) {
      // Its request reached the server after all.
    } else if (server.updated_at !== kept.base) {
      store(source, { ...kept, setAside: true });
      showToast(setAsideMessage(server.name), 'warning');
      return;
    } else {
      await client.updateEditorProject(kept.projectId, undefined, kept.data);
    }
    dropUnsaved(source);
  } catch (err) {
    // A deleted project has nowhere for the change to go.
    if (err instanceof ServerReason && err.status === 404) dropUnsaved(source);
    else console.error('Failed to send the unsaved project:', err);
  }
}
