// "Save as Character": the output's bytes go to the storyboard client as Base64.
import { outputUrl } from '../shell/api/client';
import { CLIENT_HEADERS } from '../shell/api/config';
import { showToast } from '../shell/feedback';
import { base64Part, readAsDataUrl } from '../shell/media';
import { createCharacterFromImage } from '../characters';

export const characterAngleOptions = [
  { shot: 1, label: 'Front' },
  { shot: 2, label: 'Three-Quarter' },
  { shot: 3, label: 'Back' },
  { shot: 4, label: 'Profile' },
  { shot: 5, label: 'Close-up' },
] as const;

export type CreateCharacterFromImage = (image: string, name: string | undefined, shotNumber: number) => Promise<unknown>;

/** Any failure (fetch, reading, server) ends in the one error toast. */
export async function saveOutputAsCharacter(filename: string, shotNumber: number, create: CreateCharacterFromImage): Promise<void> {
  try {
    const answer = await fetch(outputUrl(filename), { headers: CLIENT_HEADERS });
    if (!answer.ok) throw new Error(`Request failed (${answer.status})`);
    const dataUrl = await readAsDataUrl(await answer.blob());
    await create(base64Part(dataUrl), undefined, shotNumber);
    showToast('Character draft saved', 'success');
  } catch (err) {
    console.error('Save as character failed:', err);
    showToast('Failed to save character', 'error');
  }
}

/** The storyboard client's call that saves the draft. */
export const characterSaver = (): CreateCharacterFromImage => createCharacterFromImage;
