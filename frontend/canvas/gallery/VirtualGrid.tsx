import { useCallback, useContext, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import {
  drawnRows,
  gridHeight,
  gridMetrics,
  keptRows,
  rowCountOf,
  rowSpan,
  type GridMetrics,
  type RowRange,
  type RowSpan,
} from '../model/gridWindow';
import { GridMeasureContext } from './gridMeasure';
import styles from './GalleryView.module.css';

const TILE_MIN_PX = 160;
const TILE_GAP_PX = 8;
/** How long after the last scroll step the tiles lift under the pointer again. */
const SCROLL_SETTLE_MS = 150;

interface Props<T> {
  items: readonly T[];
  /** One keyed tile. */
  renderItem: (item: T) => ReactNode;
  /** The element that scrolls the grid; nothing is drawn until it is known. */
  scroller: HTMLElement | null;
  /** Called once, as soon as the grid stands at its full height (a scroll position can be restored then). */
  onSized?: () => void;
}

interface Layout {
  metrics: GridMetrics;
  span: RowSpan;
  /** Every row drawn so far, not yet bounded by the row count. */
  kept: RowRange;
}

const sameLayout = (a: Layout | null, b: Layout) =>
  a !== null &&
  a.metrics.columns === b.metrics.columns &&
  a.metrics.tile === b.metrics.tile &&
  a.span.top === b.span.top &&
  a.span.bottom === b.span.bottom &&
  a.kept.first === b.kept.first &&
  a.kept.end === b.kept.end;

/**
 * A grid of square tiles that builds a row only once it comes on screen (plus one ahead): a
 * new page below the fold costs nothing until it is scrolled to. Rows once built stay, keyed
 * by their items, so scrolling moves them and never builds them again. The full height
 * stays, so the scroll bar and what follows the grid are where they would be with every
 * tile drawn.
 */
export function VirtualGrid<T>({ items, renderItem, scroller, onSized }: Props<T>) {
  const measure = useContext(GridMeasureContext);
  const gridRef = useRef<HTMLDivElement>(null);
  const [layout, setLayout] = useState<Layout | null>(null);

  const update = useCallback(() => {
    const grid = gridRef.current;
    if (!grid || !scroller) return;
    const box = measure(grid, scroller);
    const metrics = gridMetrics(box.width, TILE_MIN_PX, TILE_GAP_PX);
    const span = rowSpan(box.offset, box.viewport, metrics.rowHeight);
    // Scrolling within a row changes nothing drawn.
    setLayout((current) => {
      const next = { metrics, span, kept: keptRows(current?.kept ?? null, drawnRows(span, Infinity), Infinity) };
      return sameLayout(current, next) ? current : next;
    });
  }, [measure, scroller]);

  useLayoutEffect(() => {
    if (!scroller) return;
    update();
    // While it scrolls, tiles passing under the pointer don't hover: each hover's lift made
    // the browser lay out the grid's layers again, frame after frame.
    let settle: ReturnType<typeof setTimeout> | undefined;
    const onScroll = () => {
      update();
      const grid = gridRef.current;
      if (!grid) return;
      grid.dataset.scrolling = 'true';
      clearTimeout(settle);
      settle = setTimeout(() => delete grid.dataset.scrolling, SCROLL_SETTLE_MS);
    };
    scroller.addEventListener('scroll', onScroll, { passive: true });
    const resize = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
    resize?.observe(scroller);
    if (gridRef.current) resize?.observe(gridRef.current);
    return () => {
      clearTimeout(settle);
      scroller.removeEventListener('scroll', onScroll);
      resize?.disconnect();
    };
  }, [scroller, update]);

  const sized = useRef(false);
  useLayoutEffect(() => {
    if (sized.current || !layout) return;
    sized.current = true;
    onSized?.();
    update();
  }, [layout, onSized, update]);

  const metrics = layout?.metrics ?? gridMetrics(0, TILE_MIN_PX, TILE_GAP_PX);
  const rows = rowCountOf(items.length, metrics.columns);
  const { first, end } = layout ? keptRows(null, layout.kept, rows) : { first: 0, end: 0 };
  const shown = items.slice(first * metrics.columns, end * metrics.columns);

  return (
    <div className={styles.gridFrame}>
      <div ref={gridRef} className={styles.grid} style={{ height: gridHeight(rows, metrics) }}>
        <div
          className={styles.gridRows}
          style={{
            gridTemplateColumns: `repeat(${metrics.columns}, minmax(0, 1fr))`,
            gap: TILE_GAP_PX,
            transform: `translateY(${first * metrics.rowHeight}px)`,
          }}
        >
          {shown.map(renderItem)}
        </div>
      </div>
    </div>
  );
}
