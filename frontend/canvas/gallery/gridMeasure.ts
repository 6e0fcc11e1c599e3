import { createContext } from 'react';

/** What the virtual grid needs of the page's layout; all in px. */
export interface GridBox {
  /** Content width of the grid. */
  width: number;
  /** Height of the scrolling viewport. */
  viewport: number;
  /** How far the viewport's top lies below the grid's top. */
  offset: number;
}

export type MeasureGrid = (grid: HTMLElement, scroller: HTMLElement) => GridBox;

export const measureFromLayout: MeasureGrid = (grid, scroller) => ({
  width: grid.clientWidth,
  viewport: scroller.clientHeight,
  offset: scroller.getBoundingClientRect().top - grid.getBoundingClientRect().top,
});

/** The measuring seam: the page's layout, or a fixed box where there is none (component tests). */
export const GridMeasureContext = createContext<MeasureGrid>(measureFromLayout);
