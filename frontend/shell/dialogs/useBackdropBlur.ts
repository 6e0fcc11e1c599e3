import { useEffect, useState } from 'react';

/** How long a dialog takes to open: its box grows and fades in over this time. */
export const DIALOG_OPENING_MS = 300;

/** The attribute on the body while an open dialog blurs what lies under it. */
export const BLUR_ATTRIBUTE = 'data-dialog-blur';

// Open dialogs whose blur is in; the body carries the attribute while there is one.
let blurring = 0;

/**
 * Whether an open dialog's backdrop blurs what lies under it yet. The blur is not drawn
 * through the backdrop: a backdrop filter blurs the whole window again on every frame, and
 * where the page is drawn without a graphics card one such frame costs several plain ones.
 * Instead what stands under dialogs (the studio, the landing: marked `data-dialog-underlay`)
 * is itself blurred by 8 px while the body carries `data-dialog-blur`, which looks the same
 * under the overlay colour at a fraction of the cost. The dialog opens on the plain overlay
 * and the blur comes in once the opening has run, so the growing box is never drawn over a
 * blur being drawn again.
 */
export function useBackdropBlur(open: boolean): boolean {
  const [blurred, setBlurred] = useState(false);
  useEffect(() => {
    if (!open) return;
    let counted = false;
    const timer = setTimeout(() => {
      counted = true;
      blurring += 1;
      document.body.setAttribute(BLUR_ATTRIBUTE, '');
      setBlurred(true);
    }, DIALOG_OPENING_MS);
    return () => {
      clearTimeout(timer);
      if (counted) {
        blurring -= 1;
        if (blurring === 0) document.body.removeAttribute(BLUR_ATTRIBUTE);
      }
      setBlurred(false);
    };
  }, [open]);
  return open && blurred;
}
