import { useEffect, useRef, useState, type ReactNode } from 'react';
import { dragPan, fitState, wheelZoom, zoomCursor, zoomTransform, type ZoomState } from '../model/zoom';
import styles from './ZoomPanView.module.css';

interface Props {
  children: ReactNode;
  resetKey: string;
  disabled?: boolean;
}

/** Wheel zoom about the pointer and middle-button pan of a finished picture. */
export function ZoomPanView({ children, resetKey, disabled = false }: Props) {
  const containerRef = useRef<HTMLDivElement>(null);
  const innerRef = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<ZoomState>(fitState);
  const [dragging, setDragging] = useState(false);
  const [lastKey, setLastKey] = useState(resetKey);
  const lastPointer = useRef({ x: 0, y: 0 });

  // A new item starts unzoomed and drops any drag in progress.
  if (lastKey !== resetKey) {
    setLastKey(resetKey);
    setView(fitState);
    setDragging(false);
  }

  // React's wheel handler is passive and cannot stop the page from scrolling.
  useEffect(() => {
    const el = containerRef.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      if (disabled || !innerRef.current) return;
      const rect = innerRef.current.getBoundingClientRect();
      const x = e.clientX - rect.left;
      const y = e.clientY - rect.top;
      setView((s) => wheelZoom(s, e.deltaY, x, y));
    };
    el.addEventListener('wheel', onWheel, { passive: false });
    return () => el.removeEventListener('wheel', onWheel);
  }, [disabled]);

  useEffect(() => {
    if (!dragging) return;
    const onMove = (e: MouseEvent) => {
      const dx = e.clientX - lastPointer.current.x;
      const dy = e.clientY - lastPointer.current.y;
      lastPointer.current = { x: e.clientX, y: e.clientY };
      setView((s) => dragPan(s, dx, dy));
    };
    const onUp = (e: MouseEvent) => {
      if (e.button === 1) setDragging(false);
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    return () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
    };
  }, [dragging]);

  const onMouseDown = (e: React.MouseEvent) => {
    if (e.button !== 1 || disabled) return;
    e.preventDefault();
    lastPointer.current = { x: e.clientX, y: e.clientY };
    setDragging(true);
  };

  return (
    <div
      ref={containerRef}
      className={styles.container}
      style={{ cursor: zoomCursor(view, dragging) }}
      onMouseDown={onMouseDown}
      data-zoom={view.zoom}
    >
      <div ref={innerRef} className={styles.inner} style={{ transform: zoomTransform(view) }}>
        {children}
      </div>
    </div>
  );
}
