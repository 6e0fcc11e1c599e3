// An upload-or-pick media slot without React: how a file or a gallery output
// becomes the slot's value, with the busy flag and the toasts around it.
import type { OutputRecord, OutputType } from '../../shell/api/types';
import { friendlyError } from '../../shell/feedback';
import { checkPictureFile } from '../../shell/pictureFile';

export type SlotMedia = OutputType;

export interface MediaSlotConfig<V> {
  media: SlotMedia;
  /** Turns a chosen or dropped file into the value (usually by uploading it). */
  fromFile(file: File): Promise<V>;
  /** Turns a gallery output into the value; null leaves the slot as it was. */
  fromOutput(item: OutputRecord): V | null | Promise<V | null>;
  /** Shown once a file has become the value. */
  uploadedToast?: string;
  /** Opening the gallery reloads the outputs list first, unless this is false. */
  refreshOnOpen?: boolean;
}

/** What the slot changes outside itself. */
export interface SlotPorts<V> {
  put(value: V): void;
  setUploading(on: boolean): void;
  notify(message: string, kind: 'success' | 'error'): void;
}

export const acceptOf = (media: SlotMedia) => `${media}/*`;

/** The outputs the slot's gallery offers. */
export function slotOutputs(media: SlotMedia, outputs: readonly OutputRecord[]): OutputRecord[] {
  return outputs.filter((o) => o.type === media);
}

export async function uploadIntoSlot<V>(config: MediaSlotConfig<V>, file: File, ports: SlotPorts<V>): Promise<void> {
  ports.setUploading(true);
  try {
    if (config.media === 'image') await checkPictureFile(file);
    ports.put(await config.fromFile(file));
    if (config.uploadedToast) ports.notify(config.uploadedToast, 'success');
  } catch (err) {
    ports.notify(friendlyError(err, 'Upload'), 'error');
  } finally {
    ports.setUploading(false);
  }
}

export async function pickIntoSlot<V>(config: MediaSlotConfig<V>, item: OutputRecord, ports: SlotPorts<V>): Promise<void> {
  try {
    const value = await config.fromOutput(item);
    if (value !== null) ports.put(value);
  } catch (err) {
    ports.notify(friendlyError(err, 'Upload'), 'error');
  }
}
