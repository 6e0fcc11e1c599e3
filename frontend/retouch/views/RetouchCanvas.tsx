// The canvas of the Retouch mode: instruction bar (or the floating box over a mask), the
// picture with its tools, the reframe bar, and the editor's keys while it shows.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useToastCornerIn } from '../../shell/feedback';
import { registerCommands } from '../../shell/theme';
import { useCharacterStore } from '../../characters';
import { floatingBoxPosition, toneSvgFilter, TONE_FILTER_ID } from '../model';
import { useRetouchStore } from '../store';
import { InstructionField } from './InstructionField';
import { ReferenceSlots } from './ReferenceSlots';
import { ReframeBar } from './ReframeBar';
import { RetouchImageCanvas } from './RetouchImageCanvas';
import { retouchCommands } from './retouchCommands';
import styles from './Retouch.module.css';

function ToneFilter() {
  const tone = useRetouchStore(
    useShallow((r) => ({
      redShift: r.redShift,
      greenShift: r.greenShift,
      blueShift: r.blueShift,
      gamma: r.gamma,
      brightness: 0,
      contrast: 0,
      saturation: 0,
    })),
  );
  const filter = toneSvgFilter(tone);
  if (!filter) return null;
  return (
    <svg width="0" height="0" style={{ position: 'absolute' }} aria-hidden="true">
      <filter id={TONE_FILTER_ID} colorInterpolationFilters="sRGB">
        {filter.slopes && (
          <feComponentTransfer>
            <feFuncR type="linear" slope={filter.slopes[0]} intercept={0} />
            <feFuncG type="linear" slope={filter.slopes[1]} intercept={0} />
            <feFuncB type="linear" slope={filter.slopes[2]} intercept={0} />
          </feComponentTransfer>
        )}
        {filter.exponent !== null && (
          <feComponentTransfer>
            <feFuncR type="gamma" amplitude={1} exponent={filter.exponent} offset={0} />
            <feFuncG type="gamma" amplitude={1} exponent={filter.exponent} offset={0} />
            <feFuncB type="gamma" amplitude={1} exponent={filter.exponent} offset={0} />
          </feComponentTransfer>
        )}
      </filter>
    </svg>
  );
}

export function RetouchCanvas() {
  const s = useRetouchStore(
    useShallow((r) => ({
      mask: r.maskDataUrl,
      box: r.maskBbox,
      toolMode: r.toolMode,
      editError: r.editError,
      multiRefError: r.multiRefError,
      loadError: r.loadError,
      clearMask: r.clearMask,
    })),
  );
  const frameRef = useRef<HTMLDivElement>(null);
  // The reframe bar fills the frame's foot, so toasts stand in the picture's area instead.
  const areaRef = useRef<HTMLDivElement>(null);
  useToastCornerIn(areaRef);
  const [floatAt, setFloatAt] = useState<{ centerX: number; top: number } | null>(null);

  useEffect(() => {
    void useCharacterStore.getState().loadCharacters();
    return registerCommands(retouchCommands(useRetouchStore.getState));
  }, []);

  useLayoutEffect(() => {
    const frame = frameRef.current?.getBoundingClientRect();
    const canvas = frameRef.current?.querySelector('[data-testid="retouch-image"]')?.getBoundingClientRect();
    if (!s.mask || !s.box || !frame || !canvas) return setFloatAt(null);
    setFloatAt(floatingBoxPosition(frame, { left: canvas.left, top: canvas.top }, s.box));
  }, [s.mask, s.box]);

  const hasMask = s.mask !== null && s.box !== null;
  return (
    <div ref={frameRef} className={styles.frame} data-testid="retouch-frame">
      <ToneFilter />
      {!hasMask && (
        <div className={styles.bar}>
          <ReferenceSlots />
          {s.toolMode === 'select-smart' && (
            <span className={styles.hint}>
              Click to select <span className={styles.kbd}>Shift+click</span> add <span className={styles.kbd}>Alt+click</span> remove
            </span>
          )}
          <InstructionField />
          {(s.editError ?? s.multiRefError ?? s.loadError) && (
            <p className={styles.error}>{s.editError ?? s.multiRefError ?? s.loadError}</p>
          )}
        </div>
      )}
      <div ref={areaRef} className={styles.area}>
        <RetouchImageCanvas />
        {hasMask && floatAt && (
          <div className={styles.floating} style={{ left: floatAt.centerX, top: floatAt.top }} data-testid="floating-instruction">
            <button type="button" className={styles.dismiss} title="Close" onClick={s.clearMask}>
              ×
            </button>
            <div className={styles.row}>
              <InstructionField />
            </div>
            {s.editError && <p className={styles.error}>{s.editError}</p>}
          </div>
        )}
      </div>
      {s.toolMode === 'reframe' && <ReframeBar />}
    </div>
  );
}
