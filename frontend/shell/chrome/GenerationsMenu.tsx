import { AnimatePresence, m } from '../motion';
import { useCallback, useRef } from 'react';
import { useQueueStore } from '../stores/queueStore';
import { activeCount } from '../format';
import { useUiStore } from '../stores/uiStore';
import { GenerationCard } from './GenerationCard';
import { GenerationsIcon } from './chromeIcons';
import { useDropdownDismiss } from './useDropdownDismiss';
import styles from './Dropdown.module.css';

export function GenerationsMenu() {
  const open = useUiStore((state) => state.generationsOpen);
  const toggle = useUiStore((state) => state.toggleGenerations);
  // The closed menu shows only the badge, so it follows the count, not every update.
  const active = useQueueStore((state) => activeCount(state.items));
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
        {active > 0 && (
          <span className={styles.badge} data-testid="generations-badge">
            {active}
          </span>
        )}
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
            <GenerationList />
          </m.div>
        )}
      </AnimatePresence>
    </div>
  );
}

/** The open list: newest first. */
function GenerationList() {
  const items = useQueueStore((state) => state.items);
  if (items.length === 0) return <div className={styles.empty}>No generations yet</div>;
  return [...items].reverse().map((item) => <GenerationCard key={item.id} item={item} />);
}
