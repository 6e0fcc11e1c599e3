// The playhead in the ruler and across the tracks. Each subscribes to its own place alone and
// moves by a transform on a layer of its own, so a scrub or playback redraws nothing else.
import { memo } from 'react';
import { useEditorStore } from '../../store/editorStore';
import { timeToX } from './geometry';
import styles from './Timeline.module.css';

const usePlayheadX = () => useEditorStore((s) => timeToX(s.playheadPosition, s));

export function PlayheadMark() {
  const x = usePlayheadX();
  return <div className={styles.playheadMark} style={{ transform: `translateX(${x}px)` }} />;
}

export const PlayheadLine = memo(function PlayheadLine() {
  const x = usePlayheadX();
  return <div className={styles.playhead} style={{ transform: `translateX(${x}px)` }} data-testid="timeline-playhead" />;
});
