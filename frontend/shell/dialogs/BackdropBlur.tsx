import type { CSSProperties } from 'react';
import frame from './dialogFrame.module.css';
import { blurBands, useBackdropBlur } from './useBackdropBlur';

/** How far the blur reaches (three times its 8 px radius): a band reads this much of its neighbours. */
const REACH_PX = 24;

/**
 * Each band blurs its strip and the reach beyond it, showing only the strip: so the bands
 * meet without a seam, each reading the pixels across the edge as one whole-window blur does.
 */
function bandStyle(i: number, count: number): CSSProperties {
  const above = i > 0 ? REACH_PX : 0;
  const below = i < count - 1 ? REACH_PX : 0;
  const share = 100 / count;
  return {
    top: `calc(${i * share}% - ${above}px)`,
    height: `calc(${share}% + ${above + below}px)`,
    clipPath: `inset(${above}px 0 ${below}px 0)`,
  };
}

const BANDS = new Map<number, CSSProperties[]>();

function bandStyles(count: number): CSSProperties[] {
  let bands = BANDS.get(count);
  if (!bands) BANDS.set(count, (bands = Array.from({ length: count }, (_, i) => bandStyle(i, count))));
  return bands;
}

/** The blur under an open dialog, as bands that fill its backdrop (the first child of it). */
export function BackdropBlur({ open }: { open: boolean }) {
  const bands = bandStyles(blurBands());
  const blurred = useBackdropBlur(open, bands.length);
  return (
    <>
      {bands.map((style, i) => (
        <div key={i} className={frame.band} style={style} data-blurred={i < blurred || undefined} aria-hidden="true" />
      ))}
    </>
  );
}
