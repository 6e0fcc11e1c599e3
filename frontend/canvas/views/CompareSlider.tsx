import { useEffect, useRef, useState } from 'react';
import { isVideoPair } from '../model/media';
import { dividerPercent } from '../model/zoom';
import styles from './CompareSlider.module.css';

interface Props {
  sourceUrl: string;
  resultUrl: string;
  onClose: () => void;
}

/** Before/after comparison of two pictures or two videos with a draggable divider. */
export function CompareSlider({ sourceUrl, resultUrl, onClose }: Props) {
  const boxRef = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState(50);
  const [dragging, setDragging] = useState(false);
  const videos = isVideoPair(sourceUrl, resultUrl);

  const moveTo = (clientX: number) => {
    const box = boxRef.current?.getBoundingClientRect();
    if (box) setPosition(dividerPercent(clientX, box.left, box.width));
  };

  useEffect(() => {
    if (!dragging) return;
    const onMove = (e: PointerEvent) => {
      const box = boxRef.current?.getBoundingClientRect();
      if (box) setPosition(dividerPercent(e.clientX, box.left, box.width));
    };
    const onUp = () => setDragging(false);
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    return () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
    };
  }, [dragging]);

  const onPointerDown = (e: React.PointerEvent) => {
    if ((e.target as HTMLElement).closest('button')) return;
    e.preventDefault();
    moveTo(e.clientX);
    setDragging(true);
  };

  return (
    <div className={styles.frame} data-testid="compare-slider">
      <div ref={boxRef} className={styles.box} onPointerDown={onPointerDown} data-position={position}>
        {videos ? (
          <>
            <video className={styles.media} src={resultUrl} muted loop autoPlay playsInline aria-label="After" />
            <video
              className={`${styles.media} ${styles.overlay}`}
              src={sourceUrl}
              muted
              loop
              autoPlay
              playsInline
              aria-label="Before"
              style={{ clipPath: `inset(0 ${100 - position}% 0 0)` }}
            />
          </>
        ) : (
          <>
            <img className={styles.media} src={resultUrl} alt="After" draggable={false} />
            <img
              className={`${styles.media} ${styles.overlay}`}
              src={sourceUrl}
              alt="Before"
              draggable={false}
              style={{ clipPath: `inset(0 ${100 - position}% 0 0)` }}
            />
          </>
        )}
        <div className={styles.divider} style={{ left: `${position}%` }}>
          <span className={styles.handle} aria-hidden>
            <svg
              viewBox="0 0 24 24"
              width="16"
              height="16"
              fill="none"
              stroke="currentColor"
              strokeWidth="2"
              strokeLinecap="round"
              strokeLinejoin="round"
            >
              <path d="M8 7l-5 5 5 5M16 7l5 5-5 5" />
            </svg>
          </span>
        </div>
        <span className={`${styles.chip} ${styles.before}`}>Before</span>
        <span className={`${styles.chip} ${styles.after}`}>After</span>
        <button type="button" className={styles.close} onClick={onClose} aria-label="Close comparison">
          ×
        </button>
      </div>
    </div>
  );
}
