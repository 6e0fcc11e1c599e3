import type { QueueItem } from '../../shell/api/types';
import { useQueueStore } from '../../shell/stores';
import { useFollowedPreview } from './useFollowedItem';
import styles from './OutputCanvas.module.css';

/** The latest live preview of a running item, or a shimmering placeholder of its shape. */
export function GenerationPreview({ item }: { item: Pick<QueueItem, 'id' | 'aspect_ratio'> }) {
  const aspectRatios = useQueueStore((s) => s.aspectRatios);
  // The store keeps the last preview through the reports that carry none.
  const shown = useFollowedPreview(item.id);

  const ar = aspectRatios.find((a) => a.key === item.aspect_ratio);
  const ratio = ar && ar.width > 0 && ar.height > 0 ? ar.width / ar.height : 1;

  return (
    <div
      className={styles.previewBox}
      style={{ aspectRatio: String(ratio), width: `min(480px, calc(max(200px, 60vh - var(--toast-lane, 0px)) * ${ratio}))` }}
      data-testid="generation-preview"
    >
      {shown ? (
        <img className={styles.previewImage} src={`data:image/jpeg;base64,${shown}`} alt="Live preview" />
      ) : (
        <div className={styles.placeholder} aria-label="Preview pending" />
      )}
    </div>
  );
}
