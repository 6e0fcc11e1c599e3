import { AnimatePresence, m } from 'motion/react';
import { useCallback, useRef } from 'react';
import { useQueueStore } from '../stores/queueStore';
import { isActive } from '../format';
import { useUiStore } from '../stores/uiStore';
import { GenerationCard } from './GenerationCard';
import { GenerationsIcon } from './icons';
import { useDropdownDismiss } from './useDropdownDismiss';
import styles from './Dropdown.module.css';

export function GenerationsMenu() {
  const open = useUiStore((state) => state.generationsOpen);
  const toggle = useUiStore((state) => state.toggleGenerations);
  const items = useQueueStore((state) => state.items);
  const active = items.filter((item) => isActive(item.status)).length;
  const button = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const close = useCallback(() => {
    if (useUiStore.getState().generationsOpen) useUiStore.getState().toggleGenerations();
  }, []);
  useDropdownDismiss(open, close, button, panel);

  return (
    <div className={styles.anchor}>
      <button ref={button} type="button" className={styles.trigger} aria-label="Generations" aria-expanded={open} onClick={toggle}>
        <GenerationsIcon />
        {active > 0 && <span className={styles.badge} data-testid="generations-badge">{active}</span>}
      </button>
      <AnimatePresence>
        {open && (
          <m.div
            ref={panel}
            className={`${styles.dropdown} ${styles.generations}`}
            data-testid="generations-list"
            initial={{ opacity: 0, y: -8 }}
            animate={{ opacity: 1, y: 0 }}
            exit={{ opacity: 0, y: -8 }}
            transition={{ duration: 0.15 }}
          >
            {items.length === 0 ? (
              <div className={styles.empty}>No generations yet</div>
            ) : (
              [...items].reverse().map((item) => <GenerationCard key={item.id} item={item} />)
            )}
          </m.div>
        )}
      </AnimatePresence>
    </div>
  );
}
