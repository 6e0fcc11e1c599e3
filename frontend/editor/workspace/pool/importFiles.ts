// Files brought into the editor from the operating system, by the pool's button or a drop.
import { friendlyError, showToast } from '../../../shell/feedback';
import { uploadEditorMedia } from '../../editorClient';
import { useEditorStore } from '../../store/editorStore';

/** Uploads the files in one request; the list is refreshed whatever the answer, a failure is said. */
export async function importFiles(files: readonly File[]): Promise<void> {
  if (files.length === 0) return;
  try {
    await uploadEditorMedia(files, 'files');
  } catch (error) {
    showToast(friendlyError(error, 'Upload'), 'error');
  }
  await useEditorStore.getState().refreshMediaBin();
}
