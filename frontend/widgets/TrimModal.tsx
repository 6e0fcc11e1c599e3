import { AnimatePresence, m } from '../shell/motion';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  clampEnd,
  clampStart,
  formatTenths,
  fromTenths,
  initialSelection,
  parseTimeInput,
  percentOf,
  plainNumber,
  pointerToSeconds,
  selectionLongEnough,
  takenWhole,
  trimBounds,
  type TrimSelection,
} from './model/trimMath';
import { createPortal } from 'react-dom';
import { dialogFrame, useBlurredDialogBox, useEscapeKey } from '../shell/dialogs';
import styles from './TrimModal.module.css';

export interface TrimModalProps {
  open: boolean;
  videoDuration: number;
  videoUrl: string;
  onConfirm: (start: number, end: number) => void;
  onCancel: () => void;
  maxClip?: number;
  minDuration?: number;
  title?: string;
}

type Handle = 'start' | 'end';

/** Chooses a start and an end inside a video, with a looping preview of the stretch. */
export function TrimModal({
  open,
  videoDuration,
  videoUrl,
  onConfirm,
  onCancel,
  maxClip = 60,
  minDuration = 3,
  title = 'Trim Video',
}: TrimModalProps) {
  const bounds = useMemo(() => trimBounds(videoDuration, maxClip, minDuration), [videoDuration, maxClip, minDuration]);
  const [sel, setSel] = useState<TrimSelection>(() => initialSelection(bounds));
  const [dialogBox, blurred] = useBlurredDialogBox<HTMLDivElement>(open);
  const [startText, setStartText] = useState('0.0');
  const [endText, setEndText] = useState(formatTenths(bounds.spanT));
  const [playing, setPlaying] = useState(false);
  const [dragging, setDragging] = useState<Handle | null>(null);
  const videoRef = useRef<HTMLVideoElement>(null);
  const timelineRef = useRef<HTMLDivElement>(null);
  const frameRef = useRef<number | null>(null);
  const selRef = useRef(sel);
  const playingRef = useRef(false);
  // Escape cancels the dialog alone, not the panel that opened it.
  useEscapeKey(onCancel, open);

  const stopLoop = useCallback(() => {
    if (frameRef.current !== null) cancelAnimationFrame(frameRef.current);
    frameRef.current = null;
  }, []);

  const stopPreview = useCallback(() => {
    stopLoop();
    videoRef.current?.pause();
    playingRef.current = false;
    setPlaying(false);
  }, [stopLoop]);

  const apply = useCallback((next: TrimSelection) => {
    selRef.current = next;
    setSel(next);
    setStartText(formatTenths(next.startT));
    setEndText(formatTenths(next.endT));
  }, []);

  // Opening, and a new duration while open, start over from the whole span.
  const [resetFor, setResetFor] = useState<{ open: boolean; bounds: typeof bounds } | null>(null);
  if (open && (resetFor?.open !== true || resetFor.bounds !== bounds)) {
    setResetFor({ open, bounds });
    const initial = initialSelection(bounds);
    setSel(initial);
    setStartText(formatTenths(initial.startT));
    setEndText(formatTenths(initial.endT));
    setPlaying(false);
    setDragging(null);
  } else if (!open && resetFor?.open) {
    setResetFor({ open, bounds });
  }

  useEffect(() => {
    if (!open) return;
    stopLoop();
    playingRef.current = false;
    selRef.current = initialSelection(bounds);
    const v = videoRef.current;
    if (v) {
      v.pause();
      v.currentTime = 0;
    }
  }, [open, bounds, stopLoop]);

  useEffect(() => stopLoop, [stopLoop]);

  const setHandle = useCallback(
    (handle: Handle, seconds: number) => {
      const cur = selRef.current;
      const next = handle === 'start' ? clampStart(seconds, cur, bounds) : clampEnd(seconds, cur, bounds);
      apply(next);
      const v = videoRef.current;
      if (v && !playingRef.current) v.currentTime = fromTenths(handle === 'start' ? next.startT : next.endT);
    },
    [bounds, apply],
  );

  // Window-wide pointer tracking while a handle is held.
  useEffect(() => {
    if (!dragging) return;
    const toSeconds = (x: number) => {
      const rect = timelineRef.current?.getBoundingClientRect();
      return rect ? pointerToSeconds(x, rect.left, rect.width, bounds) : 0;
    };
    const onMouseMove = (e: MouseEvent) => setHandle(dragging, toSeconds(e.clientX));
    const onTouchMove = (e: TouchEvent) => {
      e.preventDefault();
      if (e.touches[0]) setHandle(dragging, toSeconds(e.touches[0].clientX));
    };
    const end = () => setDragging(null);
    window.addEventListener('mousemove', onMouseMove);
    window.addEventListener('touchmove', onTouchMove, { passive: false });
    window.addEventListener('mouseup', end);
    window.addEventListener('touchend', end);
    return () => {
      window.removeEventListener('mousemove', onMouseMove);
      window.removeEventListener('touchmove', onTouchMove);
      window.removeEventListener('mouseup', end);
      window.removeEventListener('touchend', end);
    };
  }, [dragging, bounds, setHandle]);

  const loop = () => {
    const v = videoRef.current;
    if (!v || !playingRef.current) return;
    const { startT, endT } = selRef.current;
    if (v.currentTime >= fromTenths(endT)) {
      v.currentTime = fromTenths(startT);
      void v.play()?.catch(() => undefined);
    }
    frameRef.current = requestAnimationFrame(loop);
  };

  const togglePreview = () => {
    const v = videoRef.current;
    if (!v) return;
    if (playingRef.current) {
      stopPreview();
      return;
    }
    v.currentTime = fromTenths(selRef.current.startT);
    playingRef.current = true;
    setPlaying(true);
    void v.play()?.catch(() => undefined);
    frameRef.current = requestAnimationFrame(loop);
  };

  const commitField = (handle: Handle) => {
    const text = handle === 'start' ? startText : endText;
    const value = parseTimeInput(text);
    if (value === null) {
      // Unreadable text goes back to the current value.
      apply(selRef.current);
      return;
    }
    setHandle(handle, value);
  };

  const longEnough = selectionLongEnough(sel, bounds);
  const confirm = () => {
    stopPreview();
    onConfirm(fromTenths(sel.startT), fromTenths(sel.endT));
  };

  // Over the page, not inside the panel that opened it: what lies under it is blurred.
  return createPortal(
    <AnimatePresence>
      {open && (
        <m.div
          className={`${dialogFrame.backdrop} ${styles.overlay}`}
          data-blurred={blurred || undefined}
          initial={{ opacity: 0 }}
          animate={{ opacity: 1 }}
          exit={{ opacity: 0 }}
          transition={{ duration: 0.2 }}
        >
          <m.div
            ref={dialogBox}
            className={`${dialogFrame.box} ${styles.dialog}`}
            role="dialog"
            aria-label={title}
            initial={{ scale: 0.95 }}
            animate={{ scale: 1 }}
            exit={{ scale: 0.95 }}
            transition={{ duration: 0.25, ease: [0.16, 1, 0.3, 1] }}
          >
            <div className={`${dialogFrame.header} ${styles.header}`}>
              <span className={dialogFrame.title}>{title}</span>
              <button type="button" className={`${dialogFrame.close} ${styles.close}`} aria-label="Close" onClick={onCancel}>
                ×
              </button>
            </div>
            <div className={styles.body}>
              <div className={playing ? `${styles.videoBox} ${styles.playing}` : styles.videoBox}>
                <video ref={videoRef} className={styles.video} src={videoUrl} playsInline preload="metadata" />
                <button type="button" className={styles.play} aria-label={playing ? 'Pause' : 'Play trim preview'} onClick={togglePreview}>
                  {playing ? '❚❚' : '▶'}
                </button>
              </div>

              <div className={styles.timeline} ref={timelineRef} data-testid="trim-timeline">
                <div className={styles.track} />
                <div
                  className={styles.active}
                  style={{ left: `${percentOf(sel.startT, bounds, 0)}%`, right: `${100 - percentOf(sel.endT, bounds, 100)}%` }}
                />
                {(['start', 'end'] as const).map((h) => (
                  <div
                    key={h}
                    data-testid={`trim-handle-${h}`}
                    className={dragging === h ? `${styles.handle} ${styles.pressed}` : styles.handle}
                    style={{ left: `${percentOf(h === 'start' ? sel.startT : sel.endT, bounds, h === 'start' ? 0 : 100)}%` }}
                    onMouseDown={(e) => {
                      e.preventDefault();
                      setDragging(h);
                    }}
                    onTouchStart={() => setDragging(h)}
                  >
                    <span className={styles.bar} />
                  </div>
                ))}
              </div>
              <div className={styles.labels}>
                <span>0s</span>
                <span>{formatTenths(sel.endT - sel.startT)}s selected</span>
                <span>{formatTenths(bounds.spanT)}s</span>
              </div>

              <div className={styles.fields}>
                <label className={styles.field}>
                  <span>Start</span>
                  <input
                    value={startText}
                    onChange={(e) => setStartText(e.target.value)}
                    onBlur={() => commitField('start')}
                    onKeyDown={(e) => e.key === 'Enter' && commitField('start')}
                  />
                </label>
                <label className={styles.field}>
                  <span>End</span>
                  <input
                    value={endText}
                    onChange={(e) => setEndText(e.target.value)}
                    onBlur={() => commitField('end')}
                    onKeyDown={(e) => e.key === 'Enter' && commitField('end')}
                  />
                </label>
              </div>

              {videoDuration > maxClip && (
                <p className={styles.hint}>
                  Video is longer than {plainNumber(maxClip)}s — max clip is {plainNumber(maxClip)}s.
                </p>
              )}
              {takenWhole(bounds) ? (
                <p className={styles.hint}>Video is shorter than {plainNumber(minDuration)}s — the whole video is used.</p>
              ) : (
                !longEnough && <p className={styles.error}>Minimum clip is {plainNumber(minDuration)}s</p>
              )}

              <div className={styles.buttons}>
                <button type="button" className={styles.cancel} onClick={onCancel}>
                  Cancel
                </button>
                <button type="button" className={styles.confirm} disabled={!longEnough} onClick={confirm}>
                  Confirm
                </button>
              </div>
            </div>
          </m.div>
        </m.div>
      )}
    </AnimatePresence>,
    document.body,
  );
}
