// Placement of the boxes around the retouch canvas: the floating instruction box under
// the mask and the mention picker above the instruction field.
import type { Box } from './selection';

export const FLOATING_BOX_MARGIN = 168;

export interface PageRect {
  left: number;
  top: number;
  width: number;
}

/** The box's horizontal centre (kept 168 px from both frame edges) and its top, in frame pixels. */
export function floatingBoxPosition(frame: PageRect, container: Pick<PageRect, 'left' | 'top'>, maskBox: Box) {
  const centre = container.left - frame.left + maskBox.x + maskBox.w / 2;
  return {
    centerX: Math.max(FLOATING_BOX_MARGIN, Math.min(centre, frame.width - FLOATING_BOX_MARGIN)),
    top: container.top - frame.top + maskBox.y + maskBox.h + 16,
  };
}

/** The picker opens upwards from the field: its bottom 4 px above the field's top. */
export function mentionPickerPlacement(field: PageRect, windowSize: { width: number; height: number }) {
  return {
    left: field.left,
    bottom: windowSize.height - field.top + 4,
    maxWidth: Math.min(280, windowSize.width - field.left - 16),
  };
}
