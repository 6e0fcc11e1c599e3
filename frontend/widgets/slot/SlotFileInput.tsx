import { takeChosenFile } from '../../shell/media';
import { acceptOf } from './mediaSlot';
import type { MediaSlot } from './useMediaSlot';

/** The hidden file chooser behind a slot's "Upload". */
export function SlotFileInput({ slot, testId }: { slot: MediaSlot<unknown>; testId: string }) {
  const { bindInput, config, upload } = slot;
  return (
    <input
      ref={bindInput}
      type="file"
      accept={acceptOf(config.media)}
      hidden
      data-testid={testId}
      onChange={(e) => takeChosenFile(e.currentTarget, (f) => void upload(f))}
    />
  );
}
