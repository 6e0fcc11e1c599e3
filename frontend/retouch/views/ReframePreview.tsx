// The reframe target over the canvas: the source placed at its offsets in the new frame,
// dragged to reposition.
import { useEffect, useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { reframeDragOffsets, reframeFit, reframePreviewScale, reframeTargetSize, type Picture, type Size } from '../model';
import { useRetouchStore } from '../store';
import { PictureCanvas } from './PictureCanvas';
import { useDocumentDrag } from './useDocumentDrag';
import styles from './Retouch.module.css';

export function ReframePreview({ natural, image }: { natural: Size; image: Picture }) {
  const s = useRetouchStore(
    useShallow((r) => ({ aspect: r.reframeTargetAr!, x: r.reframeOffsetX, y: r.reframeOffsetY, setOffset: r.setReframeOffset })),
  );
  const ref = useRef<HTMLDivElement>(null);
  const drag = useDocumentDrag();
  const target = reframeTargetSize(s.aspect);
  const [area, setArea] = useState<Size | null>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const observer = new ResizeObserver(([entry]) => setArea({ width: entry.contentRect.width, height: entry.contentRect.height }));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const k = reframePreviewScale(area && area.width > 0 ? area : { width: target.width + 32, height: target.height + 32 }, target);
  const fit = reframeFit(natural, target);

  const onDown = (e: React.MouseEvent) => {
    const start = { x: s.x, y: s.y };
    drag(e, (dx, dy) => {
      const o = reframeDragOffsets(start, { x: dx, y: dy }, k);
      s.setOffset(o.x, o.y);
    });
  };

  return (
    <div ref={ref} className={styles.reframeVeil}>
      <div
        className={styles.reframeFrame}
        style={{ width: Math.round(target.width * k), height: Math.round(target.height * k) }}
        onMouseDown={onDown}
        data-testid="reframe-frame"
      >
        <PictureCanvas
          picture={image}
          longest={2048}
          aria-hidden="true"
          className={styles.reframeSource}
          style={{
            left: Math.round(s.x * k),
            top: Math.round(s.y * k),
            width: Math.round(fit.width * k),
            height: Math.round(fit.height * k),
          }}
        />
        <span className={styles.reframeHint}>Drag to reposition · select AR below</span>
      </div>
    </div>
  );
}
