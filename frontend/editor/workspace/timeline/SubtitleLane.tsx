// The subtitles under the tracks: one box per cue at its times, drawn with the tracks' scale.
import { memo } from 'react';
import { subtitleLaneHeight } from '../../model';
import { useEditorStore } from '../../store/editorStore';
import { timeToX } from './geometry';
import styles from './Timeline.module.css';

export const SubtitleLane = memo(function SubtitleLane() {
  const subtitles = useEditorStore((s) => s.subtitles);
  const zoomLevel = useEditorStore((s) => s.zoomLevel);
  const scrollOffset = useEditorStore((s) => s.scrollOffset);
  if (subtitles.length === 0) return null;
  const view = { zoomLevel, scrollOffset };
  return (
    <div className={styles.subtitleRow} style={{ height: subtitleLaneHeight }} data-testid="subtitle-lane">
      <div className={styles.subtitleHeader}>Subtitles</div>
      <div className={styles.subtitleLane}>
        {subtitles.map((cue) => (
          <div
            key={cue.id}
            className={styles.subtitleCue}
            title={cue.text}
            style={{ left: timeToX(cue.start, view), width: Math.max(4, (cue.end - cue.start) * zoomLevel) }}
          >
            {cue.text}
          </div>
        ))}
      </div>
    </div>
  );
});
