import { useEffect, useState } from 'react';
import type { StoryboardLoadingKey } from '../model/stages';
import { LOADING_LABELS, STORYBOARD_WAIT_QUIPS } from './options';
import styles from './StoryboardView.module.css';

/** One line of the list, moving on every `intervalMs`; a new list starts from its first line. */
export function useRotatingQuip(list: readonly string[], intervalMs = 15000): string {
  const [at, setAt] = useState({ list, index: 0 });
  const index = at.list === list ? at.index : 0;
  useEffect(() => {
    if (!list.length) return;
    const timer = setInterval(
      () => setAt((a) => ({ list, index: a.list === list ? (a.index + 1) % list.length : 1 % list.length })),
      intervalMs,
    );
    return () => clearInterval(timer);
  }, [list, intervalMs]);
  return list[index % Math.max(list.length, 1)] ?? '';
}

export function LoadingOverlay({ loadingKey }: { loadingKey: StoryboardLoadingKey }) {
  const quip = useRotatingQuip(STORYBOARD_WAIT_QUIPS[loadingKey]);
  return (
    <div className={styles.overlay} role="status">
      <div className={styles.spinner} />
      <div>{LOADING_LABELS[loadingKey]}</div>
      <div className={styles.quip}>{quip}</div>
    </div>
  );
}
