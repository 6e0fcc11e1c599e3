import { Suspense, type ReactNode } from 'react';
import { ViewBoundary } from './ViewBoundary';
import styles from './ModeView.module.css';

/**
 * A mode's canvas or panel. Its code may still be on the way the first time the mode is
 * shown: the slot stays in place, empty, until it arrives; a failed fetch is the view's
 * own failure.
 */
export function ModeView({ name, children }: { name: string; children: ReactNode }) {
  return (
    <ViewBoundary name={name}>
      <Suspense fallback={<div className={styles.loading} aria-busy="true" data-loading-view={name} />}>{children}</Suspense>
    </ViewBoundary>
  );
}
