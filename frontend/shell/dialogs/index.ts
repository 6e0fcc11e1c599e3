export { Modal, type ModalProps } from './Modal';
export { Tooltip, TOOLTIP_DELAY_MS, type TooltipProps } from './Tooltip';
export { tooltipAnchor, type TooltipPosition } from './tooltipAnchor';
