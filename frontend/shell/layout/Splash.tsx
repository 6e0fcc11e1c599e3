import { AnimatePresence, m } from 'motion/react';
import { useEffect, useState } from 'react';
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

  return (
    <m.div
      className={styles.splash}
      data-testid="splash"
      initial={{ opacity: 1 }}
      exit={{ opacity: 0, transition: { duration: 0.5 } }}
    >
      <m.span
        className={styles.initial}
        initial={{ opacity: 0 }}
        animate={{ opacity: 1 }}
        transition={{ duration: 0.6, delay: 0.1 }}
      >
        O
      </m.span>
      <m.span
        className={styles.loading}
        initial={{ opacity: 0 }}
        animate={{ opacity: 0.6 }}
        transition={{ duration: 0.5, delay: 0.4 }}
      >
        Loading
      </m.span>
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
    </m.div>
  );
}
