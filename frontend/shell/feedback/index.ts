export { showToast, type Toast, type ToastType } from './toast';
export { friendlyError, ERROR_WORDINGS, FALLBACK_WORDING } from './friendlyError';
export { ToastHost } from './ToastHost';
