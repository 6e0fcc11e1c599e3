import { AnimatePresence, m } from '../motion';
import { useEffect, useState } from 'react';
import { useLeaving } from './useLeaving';
import styles from './Splash.module.css';

export const SPLASH_HINTS: readonly { afterMs: number; text: string }[] = [
  { afterMs: 6000, text: 'Setting up your environment…' },
  { afterMs: 20000, text: 'Installing dependencies — this only happens once' },
];

export function Splash() {
  const [hint, setHint] = useState<string | null>(null);
  useEffect(() => {
    const timers = SPLASH_HINTS.map(({ afterMs, text }) => setTimeout(() => setHint(text), afterMs));
    return () => timers.forEach(clearTimeout);
  }, []);

  const leaving = useLeaving(500);

  return (
    <div className={styles.splash} data-testid="splash" data-leaving={leaving || undefined}>
      <span className={styles.initial}>O</span>
      <span className={styles.loading}>Loading</span>
      <span className={styles.hintLine}>
        <AnimatePresence mode="wait">
          {hint && (
            <m.span
              key={hint}
              className={styles.hint}
              initial={{ opacity: 0, y: 4 }}
              animate={{ opacity: 1, y: 0 }}
              exit={{ opacity: 0, y: -4 }}
              transition={{ duration: 0.4 }}
            >
              {hint}
            </m.span>
          )}
        </AnimatePresence>
      </span>
    </div>
  );
}
