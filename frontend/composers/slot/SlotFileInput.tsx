import { takeChosenFile } from '../../shell/media';
import { acceptOf } from './mediaSlot';
import type { MediaSlot } from './useMediaSlot';

/** The hidden file chooser behind a slot's "Upload". */
export function SlotFileInput({ slot, testId }: { slot: MediaSlot<unknown>; testId: string }) {
  return (
    <input
      ref={slot.inputRef}
      type="file"
      accept={acceptOf(slot.spec.media)}
      hidden
      data-testid={testId}
      onChange={(e) => takeChosenFile(e.currentTarget, (f) => void slot.upload(f))}
    />
  );
}
