// The crop rectangle over the picture: move it, draw a new one or pull a handle; a double
// click applies it.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { useShallow } from 'zustand/react/shallow';
import {
  cropAspectRatio,
  cropCursor,
  drawCropRect,
  hitCropHandle,
  initialCropRect,
  isInsideCrop,
  moveCropRect,
  resizeCropRect,
  startCropRect,
  type CropHandle,
  type Size,
} from '../model';
import { useRetouchStore } from '../store';
import { useDocumentDrag } from './useDocumentDrag';
import styles from './Retouch.module.css';

const CORNERS: CropHandle[] = ['tl', 'tr', 'bl', 'br'];
const EDGES: CropHandle[] = ['t', 'r', 'b', 'l'];

/** Space the size label takes below the rectangle: its gap and its line. */
const LABEL_ROOM_PX = 8 + 16;

interface CropOverlayProps {
  display: Size;
  natural: Size;
  /** The box that clips the picture: the size label stays inside it. */
  bounds: RefObject<HTMLElement | null>;
}

export function CropOverlay({ display, natural, bounds }: CropOverlayProps) {
  const { cropAspect, cropRect, setCropRect, commitCrop } = useRetouchStore(
    useShallow((r) => ({ cropAspect: r.cropAspect, cropRect: r.cropRect, setCropRect: r.setCropRect, commitCrop: r.commitCrop })),
  );
  const a = cropAspectRatio(cropAspect);
  const { width: W, height: H } = natural;
  const u = display.width / W;
  const drag = useDocumentDrag();
  const ref = useRef<HTMLDivElement>(null);
  const rectRef = useRef<HTMLDivElement>(null);
  // Below the rectangle, unless that runs past the canvas's edge: then inside its foot.
  const [labelInside, setLabelInside] = useState(false);
  const bottom = cropRect ? (cropRect.y + cropRect.h) * u : 0;
  useLayoutEffect(() => {
    const rect = rectRef.current?.getBoundingClientRect();
    const edge = bounds.current?.getBoundingClientRect();
    if (rect && edge) setLabelInside(edge.bottom - rect.bottom < LABEL_ROOM_PX);
  }, [bottom, bounds]);

  useEffect(() => {
    setCropRect(initialCropRect(W, H, a));
  }, [W, H, a, setCropRect]);

  if (!cropRect) return null;
  const r = cropRect;

  const onDown = (e: React.MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    const box = ref.current!.getBoundingClientRect();
    const p = { x: (e.clientX - box.left) / u, y: (e.clientY - box.top) / u };
    const handle = hitCropHandle(p, r, 10 / u, a === null);
    const start = { ...r };
    if (handle) drag(e, (dx, dy) => setCropRect(resizeCropRect(handle, start, dx / u, dy / u, a, W, H)));
    else if (isInsideCrop(p, r)) drag(e, (dx, dy) => setCropRect(moveCropRect(start, dx / u, dy / u, W, H)));
    else {
      const from = { x: Math.min(W, Math.max(0, p.x)), y: Math.min(H, Math.max(0, p.y)) };
      setCropRect(startCropRect(from, a, W, H));
      drag(e, (dx, dy) => setCropRect(drawCropRect(from, { x: p.x + dx / u, y: p.y + dy / u }, a, W, H)));
    }
  };

  const handles = a === null ? [...CORNERS, ...EDGES] : CORNERS;
  const at = (h: CropHandle) => ({
    left: (h.includes('l') ? r.x : h.includes('r') ? r.x + r.w : r.x + r.w / 2) * u - 5,
    top: (h.includes('t') ? r.y : h.includes('b') ? r.y + r.h : r.y + r.h / 2) * u - 5,
  });

  return (
    <div
      ref={ref}
      className={styles.crop}
      data-testid="crop-overlay"
      onMouseDown={onDown}
      onDoubleClick={() => void commitCrop()}
      style={{ cursor: cropCursor(null, false) }}
    >
      <div
        ref={rectRef}
        className={styles.cropRect}
        style={{ left: r.x * u, top: r.y * u, width: r.w * u, height: r.h * u, cursor: cropCursor(null, true) }}
      >
        <span className={labelInside ? `${styles.cropLabel} ${styles.cropLabelInside}` : styles.cropLabel} data-testid="crop-size">
          {r.w} × {r.h}
        </span>
      </div>
      {handles.map((h) => (
        <span key={h} className={styles.cropHandle} style={{ ...at(h), cursor: cropCursor(h, false) }} />
      ))}
    </div>
  );
}
