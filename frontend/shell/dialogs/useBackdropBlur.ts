import { useEffect, useState, type RefObject } from 'react';

/** How long a dialog takes to open: its box grows and fades in over this time. */
export const DIALOG_OPENING_MS = 300;

/** How long after the box's opening has finished the blur waits, for the page to be still. */
export const BLUR_SETTLE_MS = 200;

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
 * under the overlay colour at a fraction of the cost, and is drawn once while it stays.
 *
 * The dialog opens on the plain overlay and the blur comes in `BLUR_SETTLE_MS` after the
 * box's opening animation has finished. That animation starts with the first drawn frame,
 * which can be long after the render: a timer from the render landed the blur on the frames
 * where the box was still moving or its layer was being taken down, and the blur drawn there
 * cost about three times the one drawn on a still page. Without a box that animates, the
 * blur waits for the opening's length and the same settling time.
 */
export function useBackdropBlur(open: boolean, box?: RefObject<Element | null>): boolean {
  const [blurred, setBlurred] = useState(false);
  useEffect(() => {
    if (!open) return;
    let live = true;
    let counted = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let frame: number | undefined;
    const blurIn = () => {
      if (!live) return;
      counted = true;
      blurring += 1;
      document.body.setAttribute(BLUR_ATTRIBUTE, '');
      setBlurred(true);
    };
    const opening = box?.current?.getAnimations?.();
    if (opening) {
      // Cancelled or finished alike: the box stands still either way.
      void Promise.allSettled(opening.map((animation) => animation.finished)).then(() => {
        if (live) timer = setTimeout(() => (frame = requestAnimationFrame(blurIn)), BLUR_SETTLE_MS);
      });
    } else {
      timer = setTimeout(blurIn, DIALOG_OPENING_MS + BLUR_SETTLE_MS);
    }
    return () => {
      live = false;
      clearTimeout(timer);
      if (frame !== undefined) cancelAnimationFrame(frame);
      if (counted) {
        blurring -= 1;
        if (blurring === 0) document.body.removeAttribute(BLUR_ATTRIBUTE);
      }
      setBlurred(false);
    };
  }, [open, box]);
  return open && blurred;
}
