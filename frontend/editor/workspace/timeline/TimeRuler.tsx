// The time ruler: ticks at the zoom's step and the playhead's mark; a press seeks, and dragging
// scrubs. It follows the view and the timeline's length, not every edit of the clips.
import { memo, type PointerEvent as ReactPointerEvent } from 'react';
import { useEditorStore } from '../../store/editorStore';
import { contentSeconds, formatRulerTime, rulerTicks, timeToX, xToTime } from './geometry';
import { PlayheadMark } from './Playhead';
import styles from './Timeline.module.css';

const editor = () => useEditorStore.getState();

function scrubRuler(e: ReactPointerEvent<HTMLDivElement>) {
  if (e.button !== 0) return;
  const left = e.currentTarget.getBoundingClientRect().left;
  const seek = (clientX: number) => editor().setPlayheadPosition(Math.max(0, xToTime(clientX - left, editor())));
  editor().pause();
  seek(e.clientX);
  const move = (ev: PointerEvent) => seek(ev.clientX);
  const up = () => {
    window.removeEventListener('pointermove', move);
    window.removeEventListener('pointerup', up);
  };
  window.addEventListener('pointermove', move);
  window.addEventListener('pointerup', up);
}

export const TimeRuler = memo(function TimeRuler() {
  const zoomLevel = useEditorStore((s) => s.zoomLevel);
  const scrollOffset = useEditorStore((s) => s.scrollOffset);
  const seconds = useEditorStore((s) => contentSeconds(s.clips));
  const view = { zoomLevel, scrollOffset };
  return (
    <div className={styles.ruler} onPointerDown={scrubRuler} data-testid="timeline-ruler">
      {rulerTicks(seconds, zoomLevel).map((tick) => {
        const x = timeToX(tick.time, view);
        if (x < -40 || x > 4000) return null;
        return (
          <div key={tick.time} className={tick.major ? styles.tickMajor : styles.tick} style={{ left: x }}>
            {tick.major && <span>{formatRulerTime(tick.time)}</span>}
          </div>
        );
      })}
      <PlayheadMark />
    </div>
  );
});
