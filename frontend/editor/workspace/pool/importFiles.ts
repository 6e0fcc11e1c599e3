// Files brought into the editor from the operating system, by the pool's button or a drop.
import { friendlyError, showToast } from '../../../shell/feedback';
import { uploadEditorMedia } from '../../editorClient';
import type { SkippedUpload } from '../../editorRecords';
import { useEditorStore } from '../../store/editorStore';

/** The warning for files an import left out: each by name, with its reason. */
export const skippedText = (skipped: readonly SkippedUpload[]) => `Skipped ${skipped.map((s) => `${s.name} (${s.reason})`).join(', ')}`;

/**
 * Uploads the files in one request; what is media is kept, and what was skipped is named.
 * The list is refreshed whatever the answer; a refused request says why.
 */
export async function importFiles(files: readonly File[]): Promise<void> {
  if (files.length === 0) return;
  try {
    const { skipped } = await uploadEditorMedia(files, 'files');
    if (skipped.length > 0) showToast(skippedText(skipped), 'warning');
  } catch (error) {
    showToast(friendlyError(error, 'Upload'), 'error');
  }
  await useEditorStore.getState().refreshMediaBin();
}
