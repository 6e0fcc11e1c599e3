import type { ReactNode } from 'react';
import { useToastLane } from './toastCorner';
import styles from './ToastLaneFrame.module.css';

/**
 * Holds a view that scrolls (its only child, as tall as the frame): the column stands in the
 * frame's lower left, and while toasts show the view ends above them, so none of its controls
 * is under a toast at any scroll position. The lane's height is `--toast-lane` inside, for a
 * view that sizes its content to the window.
 */
export function ToastLaneFrame({ children }: { children: ReactNode }) {
  const [frame, lane] = useToastLane();
  return (
    <div ref={frame} className={styles.frame} style={{ paddingBottom: lane, ['--toast-lane' as string]: `${lane}px` }}>
      {children}
    </div>
  );
}
