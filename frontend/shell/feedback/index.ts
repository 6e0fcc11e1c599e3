export { showToast, type Toast, type ToastType } from './toast';
export { friendlyError, friendlyJobError, ServerReason, PageRefusal, ERROR_WORDINGS, FALLBACK_WORDING } from './friendlyError';
export { ToastHost } from './ToastHost';
export { useToastCornerIn, useToastsBeside } from './toastCorner';
export { ToastLaneFrame } from './ToastLaneFrame';
