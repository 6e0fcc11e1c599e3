export type TooltipPosition = 'top' | 'bottom' | 'left' | 'right';

export interface AnchorBox {
  top: number;
  bottom: number;
  left: number;
  right: number;
  width: number;
  height: number;
}

export const TOOLTIP_GAP = 8;

/** Where the hint's anchor sits, 8 px away from the wrapper; unknown positions read as "top". */
export function tooltipAnchor(box: AnchorBox, position: string): { top: number; left: number; side: TooltipPosition } {
  switch (position) {
    case 'right':
      return { top: box.top + box.height / 2, left: box.right + TOOLTIP_GAP, side: 'right' };
    case 'left':
      return { top: box.top + box.height / 2, left: box.left - TOOLTIP_GAP, side: 'left' };
    case 'bottom':
      return { top: box.bottom + TOOLTIP_GAP, left: box.left + box.width / 2, side: 'bottom' };
    default:
      return { top: box.top - TOOLTIP_GAP, left: box.left + box.width / 2, side: 'top' };
  }
}
