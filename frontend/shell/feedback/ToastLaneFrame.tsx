import type { ReactNode } from 'react';
import { useToastLane } from './toastCorner';
import styles from './ToastLaneFrame.module.css';

/**
 * Holds a view that is one scrolling list of cards (its only child, as tall as the frame):
 * the column stands in the frame's lower left, and while toasts show the list ends above
 * them, so no card's control is under a toast at any scroll position.
 */
export function ToastLaneFrame({ children }: { children: ReactNode }) {
  const [frame, lane] = useToastLane();
  return (
    <div ref={frame} className={styles.frame} style={{ paddingBottom: lane }}>
      {children}
    </div>
  );
}
