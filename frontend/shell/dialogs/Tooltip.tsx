import { useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { tooltipAnchor, type TooltipPosition } from './tooltipAnchor';
import styles from './Tooltip.module.css';

export const TOOLTIP_DELAY_MS = 400;

export interface TooltipProps {
  text: string;
  children: ReactNode;
  position?: TooltipPosition;
}

export function Tooltip({ text, children, position = 'top' }: TooltipProps) {
  const wrapper = useRef<HTMLSpanElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [anchor, setAnchor] = useState<ReturnType<typeof tooltipAnchor> | null>(null);

  const cancel = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  const show = () => {
    cancel();
    timer.current = setTimeout(() => {
      timer.current = null;
      // Measured once per showing; the hint does not follow a scrolled wrapper.
      if (wrapper.current) setAnchor(tooltipAnchor(wrapper.current.getBoundingClientRect(), position));
    }, TOOLTIP_DELAY_MS);
  };
  const hide = () => {
    cancel();
    setAnchor(null);
  };

  useEffect(() => cancel, []);

  return (
    <span ref={wrapper} className={styles.wrapper} onMouseEnter={show} onMouseLeave={hide} onFocus={show} onBlur={hide}>
      {children}
      {anchor &&
        createPortal(
          <div role="tooltip" className={styles.hint} data-side={anchor.side} style={{ top: anchor.top, left: anchor.left }}>
            {text}
          </div>,
          document.body,
        )}
    </span>
  );
}
