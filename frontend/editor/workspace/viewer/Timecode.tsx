// The playhead's timecode. Its text changes at every step of a scrub, and new text is laid out,
// painted and rastered on the page's thread, which a starved core can't spare at each step.
// So each digit is a column of the ten digits, drawn once, that slides behind a window of one
// digit on the compositor (useSlide); the text itself is kept out of the layout, for the page's
// readers and assistive technology.
import { useLayoutEffect, useRef } from 'react';
import type { EditorState } from '../../store/editorState';
import { useEditorStore } from '../../store/editorStore';
import { useSlide } from '../timeline/useSlide';
import { formatViewerTimecode } from './playback';
import styles from './Timecode.module.css';

/** The height of a digit's line, in pixels: a column slides by one per digit. */
const DIGIT_PX = 16;

const codeOf = (s: EditorState) => formatViewerTimecode(s.playheadPosition);

/** Where the digits stand in "HH:MM:SS:FF", and what stands between them. */
const CELLS = [...formatViewerTimecode(0)].map((ch, at) => (ch === ':' ? ':' : at));

/** For each digit, its column's place: the digit's own line brought into the window. */
const places = new Map(
  CELLS.filter((c): c is number => typeof c === 'number').map((at) => [at, (s: EditorState) => -DIGIT_PX * Number(codeOf(s)[at] ?? 0)]),
);

function Digit({ at }: { at: number }) {
  const column = useRef<HTMLSpanElement>(null);
  useSlide(column, 'translateY', places.get(at)!);
  return (
    <span className={styles.digit}>
      <span ref={column} className={styles.column} />
    </span>
  );
}

export function Timecode() {
  const box = useRef<HTMLSpanElement>(null);
  const text = useRef<HTMLSpanElement>(null);
  // Written outside React's drawing: a step draws no component again.
  useLayoutEffect(() => {
    let last = '';
    const write = (s: EditorState) => {
      const code = codeOf(s);
      if (code === last) return;
      last = code;
      text.current!.textContent = code;
      box.current!.setAttribute('aria-label', code);
    };
    write(useEditorStore.getState());
    return useEditorStore.subscribe(write);
  }, []);
  return (
    <span ref={box} className={styles.timecode} role="timer" data-testid="viewer-timecode">
      <span className={styles.window} aria-hidden="true">
        {CELLS.map((cell, n) => (typeof cell === 'number' ? <Digit key={n} at={cell} /> : <span key={n} className={styles.colon} />))}
      </span>
      <span ref={text} className={styles.text} />
    </span>
  );
}
