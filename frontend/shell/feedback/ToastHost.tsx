import { AnimatePresence, m } from '../motion';
import { useCallback, useEffect, useRef, useState } from 'react';
import { MAX_TOASTS, TOAST_LIFETIME_MS, registerToastReceiver, type Toast, type ToastType } from './toast';
import { columnPlacement, cornerInUse, useColumnHeight, useToastCorner } from './toastCorner';
import styles from './ToastHost.module.css';

const EASE_SNAP = [0.16, 1, 0.3, 1] as const;

export function ToastHost() {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());
  const corner = useToastCorner(cornerInUse);
  const column = useRef<HTMLDivElement>(null);
  useColumnHeight(column);

  const remove = useCallback((id: string) => {
    const timer = timers.current.get(id);
    if (timer !== undefined) clearTimeout(timer);
    timers.current.delete(id);
    setToasts((list) => list.filter((toast) => toast.id !== id));
  }, []);

  useEffect(() => {
    const pending = timers.current;
    const unregister = registerToastReceiver((message: string, type: ToastType) => {
      const toast: Toast = { id: crypto.randomUUID(), message, type };
      setToasts((list) => [...list, toast].slice(-MAX_TOASTS));
      const lifetime = TOAST_LIFETIME_MS[type];
      if (lifetime !== null)
        pending.set(
          toast.id,
          setTimeout(() => remove(toast.id), lifetime),
        );
    });
    return () => {
      unregister();
      for (const timer of pending.values()) clearTimeout(timer);
      pending.clear();
    };
  }, [remove]);

  return (
    <div
      ref={column}
      className={styles.container}
      style={corner ? columnPlacement(corner, window.innerHeight) : undefined}
      aria-live="polite"
      data-testid="toasts"
    >
      <AnimatePresence initial={false}>
        {toasts.map((toast) => (
          <m.div
            key={toast.id}
            role="status"
            data-type={toast.type}
            className={styles.toast}
            initial={{ opacity: 0, x: 40 }}
            animate={{ opacity: 1, x: 0 }}
            exit={{ opacity: 0, x: 40 }}
            transition={{ duration: 0.3, ease: EASE_SNAP }}
            onClick={() => remove(toast.id)}
          >
            <span className={styles.dot} data-type={toast.type} aria-hidden="true" />
            <span className={styles.message}>{toast.message}</span>
            {toast.type === 'error' && (
              <button type="button" className={styles.close} aria-label="Dismiss" onClick={() => remove(toast.id)}>
                <svg viewBox="0 0 12 12" width="10" height="10" aria-hidden="true">
                  <path d="M2 2l8 8M10 2l-8 8" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" />
                </svg>
              </button>
            )}
          </m.div>
        ))}
      </AnimatePresence>
    </div>
  );
}
