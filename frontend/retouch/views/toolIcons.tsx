// 16×16 line icons of the retouch tools, drawn in the current colour.
import type { ReactNode } from 'react';
import type { RetouchTool } from '../model';

const P = (d: string) => <path d={d} />;

const SHAPES: Record<RetouchTool, ReactNode> = {
  edit: P('M3 13l2-5 6-6 3 3-6 6-5 2zM9 4l3 3'),
  paint: P('M10 2l4 4-6 6H4V8l6-6zM4 12c-1 1-1 2-2 2'),
  eraser: P('M2 11l6-7 6 6-4 4H5l-3-3zM6 14h8'),
  fill: P('M3 8l5-5 5 5-5 5-5-5zM13 11c0 1.5 1 2 1 3'),
  'select-rect': <rect x="2.5" y="3.5" width="11" height="9" strokeDasharray="2 1.5" />,
  'select-wand': P('M2 14l8-8M11 2v2M14 5h-2M13 2l-1 1M8 3l1 1'),
  'select-smart': P('M3 3h4M3 3v4M13 3H9M13 3v4M3 13h4M3 13V9M13 13H9M13 13V9M8 6l2 4-2-1-2 1z'),
  crop: P('M4 1v11h11M1 4h11v11'),
  reframe: P('M4 4h8v8H4zM8 1v2M8 13v2M1 8h2M13 8h2'),
  pan: P('M8 1v14M1 8h14M8 1l-2 2M8 1l2 2M8 15l-2-2M8 15l2-2M1 8l2-2M1 8l2 2M15 8l-2-2M15 8l-2 2'),
  'zoom-out': P('M7 2a5 5 0 110 10A5 5 0 017 2zM11 11l4 4M5 7h4'),
  resize: P('M9 2h5v5M14 2L9 7M7 14H2V9M2 14l5-5'),
  'face-swap': P('M4 6a2 2 0 110-4 2 2 0 010 4zM12 14a2 2 0 110-4 2 2 0 010 4zM7 4h5l-2-2M9 12H4l2 2'),
  'remove-bg': P('M1 5V1h4M11 1h4v4M15 11v4h-4M5 15H1v-4M8 5a3 3 0 110 6 3 3 0 010-6z'),
  adjust: P('M2 4h12M2 8h12M2 12h12M5 2v4M10 6v4M7 10v4'),
  restyle: P('M8 2a6 6 0 100 12c1 0 1-1 .5-2s0-2 1.5-2h2a2 2 0 002-2 6 6 0 00-6-6zM5 7h0M8 5h0M11 7h0'),
};

export const RETOUCH_TOOL_ICONS: Record<RetouchTool, () => ReactNode> = Object.fromEntries(
  Object.entries(SHAPES).map(([tool, shape]) => [
    tool,
    () => (
      <svg
        width="16"
        height="16"
        viewBox="0 0 16 16"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.3"
        strokeLinecap="round"
        strokeLinejoin="round"
        aria-hidden="true"
      >
        {shape}
      </svg>
    ),
  ]),
) as Record<RetouchTool, () => ReactNode>;
