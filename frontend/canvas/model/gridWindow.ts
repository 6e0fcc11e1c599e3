// Which rows of a grid of square tiles are on screen, so only those are put in the DOM.

export interface GridMetrics {
  columns: number;
  /** Side of one square tile, in px. */
  tile: number;
  /** Tile plus the gap below it. */
  rowHeight: number;
}

/** As many columns of at least `minTile` as fit `width`, sharing the space left (auto-fill, 1fr). */
export function gridMetrics(width: number, minTile: number, gap: number): GridMetrics {
  const columns = Math.max(1, Math.floor((width + gap) / (minTile + gap)));
  const tile = Math.max(0, (width - gap * (columns - 1)) / columns);
  return { columns, tile, rowHeight: tile + gap };
}

/** Rows `top` up to (not including) `bottom` meet the viewport; not yet bounded by the row count. */
export interface RowSpan {
  top: number;
  bottom: number;
}

/** `offset`: how far the viewport's top lies below the grid's top (negative while the grid starts lower). */
export function rowSpan(offset: number, viewport: number, rowHeight: number): RowSpan {
  if (rowHeight <= 0) return { top: 0, bottom: 1 };
  return {
    top: Math.max(0, Math.floor(offset / rowHeight)),
    bottom: Math.max(1, Math.ceil((offset + viewport) / rowHeight)),
  };
}

/** The rows to draw: the visible ones plus one beyond, so the next row is ready before it scrolls in. */
export function drawnRows(span: RowSpan, rowCount: number): { first: number; end: number } {
  const end = Math.min(rowCount, span.bottom + 1);
  return { first: Math.min(span.top, end), end };
}

export const rowCountOf = (items: number, columns: number) => Math.ceil(items / columns);

/** Height of `rows` rows of tiles: no gap after the last. */
export const gridHeight = (rows: number, m: GridMetrics) => (rows > 0 ? rows * m.rowHeight - (m.rowHeight - m.tile) : 0);

export type RowRange = { first: number; end: number };

/**
 * The rows kept in the DOM: every row drawn since the grid was shown, as one run. Tiles that
 * scrolled away stay where they are, so scrolling back or on never builds a tile (or its
 * picture) a second time; a grid that shrank keeps none past its last row.
 */
export function keptRows(kept: RowRange | null, drawn: RowRange, rowCount: number): RowRange {
  const end = Math.min(rowCount, Math.max(drawn.end, kept?.end ?? 0));
  return { first: Math.min(drawn.first, kept?.first ?? drawn.first, end), end };
}
