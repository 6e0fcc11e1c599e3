// The playhead in the ruler and across the tracks. Neither is drawn again as it moves: each
// slides on a layer of its own (useSlide), so a scrub or playback redraws nothing else.
import { memo, useRef } from 'react';
import type { EditorState } from '../../store/editorState';
import { timeToX } from './geometry';
import styles from './Timeline.module.css';
import { useSlide } from './useSlide';

const playheadX = (s: EditorState) => timeToX(s.playheadPosition, s);

export function PlayheadMark() {
  const mark = useRef<HTMLDivElement>(null);
  useSlide(mark, 'translateX', playheadX);
  return <div ref={mark} className={styles.playheadMark} />;
}

export const PlayheadLine = memo(function PlayheadLine() {
  const line = useRef<HTMLDivElement>(null);
  useSlide(line, 'translateX', playheadX);
  return <div ref={line} className={styles.playhead} data-testid="timeline-playhead" />;
});
