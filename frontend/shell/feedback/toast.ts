// The page-wide toast channel. The one mounted ToastHost registers itself as the receiver.

export type ToastType = 'success' | 'error' | 'warning' | 'info';

export interface Toast {
  id: string;
  message: string;
  type: ToastType;
}

export const MAX_TOASTS = 5;

/** How long a toast stays; errors stay until clicked. */
export const TOAST_LIFETIME_MS: Record<ToastType, number | null> = {
  success: 4000,
  info: 4000,
  warning: 6000,
  error: null,
};

type Receiver = (message: string, type: ToastType) => void;
let receiver: Receiver | null = null;

export function registerToastReceiver(next: Receiver): () => void {
  receiver = next;
  return () => {
    if (receiver === next) receiver = null;
  };
}

/** Shows a toast; does nothing while no ToastHost is mounted. */
export function showToast(message: string, type: ToastType = 'info'): void {
  receiver?.(message, type);
}

/** Whether a ToastHost is mounted to show what `showToast` is given. */
export function toastHostMounted(): boolean {
  return receiver !== null;
}
