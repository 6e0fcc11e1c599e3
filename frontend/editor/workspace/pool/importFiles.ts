// Files brought into the editor from the operating system, by the pool's button or a drop.
import { friendlyError, showToast } from '../../../shell/feedback';
import { pictureRefusal } from '../../../shell/pictureFile';
import { uploadEditorMedia } from '../../editorClient';
import type { SkippedUpload } from '../../editorRecords';
import { useEditorStore } from '../../store/editorStore';

/** The warning for files an import left out: each by name, with its reason. */
export const skippedText = (skipped: readonly SkippedUpload[]) => `Skipped ${skipped.map((s) => `${s.name} (${s.reason})`).join(', ')}`;

const PICTURE_ENDINGS = /\.(png|jpe?g|gif|webp)$/i;
/** A file that says it is a picture, by its type or its name. */
const claimsPicture = (file: File) => file.type.startsWith('image/') || PICTURE_ENDINGS.test(file.name);

/** The files that claim to be pictures and are not, read from their bytes, each with its reason. */
async function wrongPictures(files: readonly File[]): Promise<Map<File, SkippedUpload>> {
  const wrong = new Map<File, SkippedUpload>();
  for (const file of files.filter(claimsPicture)) {
    const refused = await pictureRefusal(file);
    if (refused)
      wrong.set(file, { name: file.name, reason: refused.startsWith(`${file.name} `) ? refused.slice(file.name.length + 1) : refused });
  }
  return wrong;
}

/**
 * Uploads the files in one request; what is media is kept, and what was skipped is named.
 * A file that claims to be a picture and is not stays here, named with the others.
 * The list is refreshed whatever the answer; a refused request says why.
 */
export async function importFiles(files: readonly File[]): Promise<void> {
  if (files.length === 0) return;
  try {
    const wrong = await wrongPictures(files);
    const sent = files.filter((f) => !wrong.has(f));
    const { skipped } = sent.length > 0 ? await uploadEditorMedia(sent, 'files') : { skipped: [] };
    const left = [...wrong.values(), ...skipped];
    if (left.length > 0) showToast(skippedText(left), 'warning');
  } catch (error) {
    showToast(friendlyError(error, 'Upload'), 'error');
  }
  await useEditorStore.getState().refreshMediaBin();
}
