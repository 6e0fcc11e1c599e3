import { useEffect, useState } from 'react';

/** How long a dialog takes to open: its box grows and fades in over this time. */
export const DIALOG_OPENING_MS = 300;

/**
 * Whether an open dialog's backdrop blurs what lies under it. Blurring the whole window
 * costs more than a frame where the page is drawn without a graphics card, and a blurred
 * layer that fades is blurred again on every frame of the fade; so the dialog opens on
 * the plain overlay colour and the blur comes in once the opening has run.
 */
export function useBackdropBlur(open: boolean): boolean {
  const [blurred, setBlurred] = useState(false);
  useEffect(() => {
    if (!open) return;
    const timer = setTimeout(() => setBlurred(true), DIALOG_OPENING_MS);
    return () => {
      clearTimeout(timer);
      setBlurred(false);
    };
  }, [open]);
  return open && blurred;
}
