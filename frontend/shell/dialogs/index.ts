export { Modal, type ModalProps } from './Modal';
export { default as dialogFrame } from './dialogFrame.module.css';
export { Tooltip, TOOLTIP_DELAY_MS, type TooltipProps } from './Tooltip';
export { tooltipAnchor, type TooltipPosition } from './tooltipAnchor';
export { useBackdropBlur, BLUR_ATTRIBUTE } from './useBackdropBlur';
export { useEscapeKey } from './useEscapeKey';
export { useFocusHold } from './useFocusHold';
export { useBlurredDialogBox, useDialogBox } from './useDialogBox';
