import { memo } from 'react';
import type { EditorAsset, EditorClip } from '../../model';
import { clipWidthPx, timeToX } from './geometry';
import styles from './Timeline.module.css';

interface Props {
  clip: EditorClip;
  asset: EditorAsset | undefined;
  top: number;
  height: number;
  /** Primitives, not a view object, so an unchanged clip is not drawn again on every frame. */
  zoomLevel: number;
  scrollOffset: number;
  selected: boolean;
  /** Being moved by a drag: it gets a layer of its own, so each step repaints nothing. */
  lifted: boolean;
  labelColor: string | null;
}

const oneDecimal = (n: number) => n.toFixed(1);

export const ClipBox = memo(function ClipBox({ clip, asset, top, height, zoomLevel, scrollOffset, selected, lifted, labelColor }: Props) {
  const view = { zoomLevel, scrollOffset };
  const width = clipWidthPx(clip.duration, view.zoomLevel);
  const label = clip.type === 'text' ? clip.textStyle?.text.slice(0, 20) || 'Text' : asset?.name || 'Untitled';
  const badges = [
    clip.speed !== 1 && `${oneDecimal(clip.speed)}x`,
    clip.reversed && 'REV',
    clip.muted && 'M',
    (clip.flipH || clip.flipV) && 'FLIP',
  ].filter(Boolean) as string[];
  return (
    <div
      className={`${styles.clip} ${styles[`clip_${clip.type}`] ?? ''} ${selected ? styles.clipSelected : ''}`}
      data-clip-id={clip.id}
      data-testid="timeline-clip"
      style={{
        // Placed by a transform, so a move needs no layout of the clip or what it holds.
        transform: `translate(${timeToX(clip.startTime, view)}px, ${top + 2}px)`,
        willChange: lifted ? 'transform' : undefined,
        width,
        height: height - 4,
        ...(labelColor ? { borderColor: labelColor, background: `color-mix(in srgb, ${labelColor} 25%, var(--surface-raised))` } : null),
      }}
    >
      {clip.transitionIn.type !== 'none' && (
        <div className={styles.transitionIn} style={{ width: clip.transitionIn.duration * view.zoomLevel }} />
      )}
      {clip.transitionOut.type !== 'none' && (
        <div className={styles.transitionOut} style={{ width: clip.transitionOut.duration * view.zoomLevel }} />
      )}
      <span className={styles.grip}>⋮</span>
      <span className={styles.clipLabel}>{label}</span>
      {width > 60 && <span className={styles.clipDuration}>{oneDecimal(clip.duration)}s</span>}
      {width > 80 &&
        badges.map((b) => (
          <span key={b} className={styles.badge}>
            {b}
          </span>
        ))}
      <span className={styles.handleLeft} />
      <span className={styles.handleRight} />
    </div>
  );
});
