// A pasted picture floating over the canvas: drag to move, corners to resize, Apply to
// draw it into the picture where it is shown.
import type { FloatingOverlay, OverlayCorner } from '../model';
import { resizeOverlayBox } from '../model';
import { useRetouchStore } from '../store';
import { useDocumentDrag } from './useDocumentDrag';
import styles from './Retouch.module.css';

const CORNERS: OverlayCorner[] = ['tl', 'tr', 'bl', 'br'];

export function FloatingOverlayBox({ overlay: o, scale }: { overlay: FloatingOverlay; scale: { rx: number; ry: number } }) {
  const active = useRetouchStore((r) => r.activeOverlayId === o.id);
  const drag = useDocumentDrag();
  const st = () => useRetouchStore.getState();

  const move = (e: React.MouseEvent) => {
    e.stopPropagation();
    st().setActiveOverlayId(o.id);
    const x0 = o.x;
    const y0 = o.y;
    drag(e, (dx, dy) => st().updateOverlay(o.id, { x: x0 + dx, y: y0 + dy }));
  };
  const resize = (corner: OverlayCorner) => (e: React.MouseEvent) => {
    e.stopPropagation();
    const start = { x: o.x, y: o.y, w: o.w, h: o.h };
    drag(e, (dx, dy) => st().updateOverlay(o.id, resizeOverlayBox(corner, start, dx, dy)));
  };

  return (
    <div
      className={`${styles.overlay} ${active ? styles.overlayActive : ''}`}
      style={{ left: o.x, top: o.y, width: o.w, height: o.h }}
      data-testid="floating-overlay"
      onMouseDown={(e) => e.stopPropagation()}
    >
      <div className={styles.overlayBar} onMouseDown={move}>
        <span>Drag to move</span>
        <button
          type="button"
          className={styles.apply}
          onMouseDown={(e) => e.stopPropagation()}
          onClick={() => void st().commitOverlay(o.id, scale)}
        >
          Apply
        </button>
        <button type="button" className={styles.cancel} onMouseDown={(e) => e.stopPropagation()} onClick={() => st().removeOverlay(o.id)}>
          Cancel
        </button>
      </div>
      <img src={o.content} alt="Pasted" className={styles.overlayPicture} onMouseDown={move} draggable={false} />
      {CORNERS.map((c) => (
        <span key={c} className={`${styles.overlayHandle} ${styles[c]}`} onMouseDown={resize(c)} />
      ))}
    </div>
  );
}
