export { Modal, type ModalProps } from './Modal';
export { default as dialogFrame } from './dialogFrame.module.css';
export { Tooltip, TOOLTIP_DELAY_MS, type TooltipProps } from './Tooltip';
export { tooltipAnchor, type TooltipPosition } from './tooltipAnchor';
export { BackdropBlur } from './BackdropBlur';
export { useEscapeKey } from './useEscapeKey';
export { useFocusHold } from './useFocusHold';
export { useDialogBox } from './useDialogBox';
