import { memo } from 'react';
import { cancelQueueItem } from '../api/client';
import type { QueueItem } from '../api/types';
import { CARD_PHASE_LABELS, cardPercent, formatDuration, ownEntry, statusGroup } from '../format';
import { jobLabel } from '../layout/modeConfig';
import { useQueueStore } from '../stores/queueStore';
import { useUiStore } from '../stores/uiStore';
import styles from './Dropdown.module.css';

const PROMPT_LIMIT = 50;

function shortPrompt(prompt: string | undefined): string {
  if (!prompt) return '—';
  return prompt.length > PROMPT_LIMIT ? `${prompt.slice(0, PROMPT_LIMIT)}...` : prompt;
}

function stepLine(item: QueueItem): string {
  const phase = item.progress?.phase;
  if ((item.mode === 'video' || item.mode === 'lofte_edit') && phase) return ownEntry(CARD_PHASE_LABELS, phase) ?? 'Processing';
  const step = item.progress?.step;
  const total = item.progress?.total_steps;
  return step != null && total ? `${step}/${total}` : 'Processing';
}

function thumbnail(item: QueueItem): string | null {
  if (item.image_url) return item.image_url;
  if (item.progress?.preview_b64) return `data:image/jpeg;base64,${item.progress.preview_b64}`;
  return null;
}

/** An update replaces only its own item, so the other cards keep their props and skip the render. */
export const GenerationCard = memo(function GenerationCard({ item }: { item: QueueItem }) {
  const group = statusGroup(item.status);
  const setCanvasItem = useUiStore((state) => state.setCanvasItem);
  const removeItem = useQueueStore((state) => state.removeItem);
  const thumb = thumbnail(item);
  const totalTime = item.progress?.total_time;

  return (
    <div className={styles.card} data-group={group} data-status={item.status}>
      <button type="button" className={styles.cardMain} onClick={() => setCanvasItem(item.id)}>
        <span className={styles.thumb}>
          {thumb && <img src={thumb} alt="" />}
          {group === 'active' && (
            <span className={styles.thumbBar} style={{ transform: `scaleX(${Math.min(cardPercent(item), 100) / 100})` }} />
          )}
          {group === 'complete' && <span className={styles.badgeDone} aria-label="Complete" />}
          {group === 'failed' && <span className={styles.badgeFailed} aria-label="Failed" />}
          {group === 'queued' && <span className={styles.badgeQueued} aria-label="Queued" />}
        </span>
        <span className={styles.cardInfo}>
          <span className={styles.cardTop}>
            <span className={styles.tag} data-mode={item.mode}>
              {jobLabel(item, 'tag')}
            </span>
            {totalTime != null && <span className={styles.duration}>{formatDuration(totalTime)}</span>}
          </span>
          <span className={styles.prompt}>{shortPrompt(item.prompt)}</span>
          {group === 'active' && <span className={styles.step}>{stepLine(item)}</span>}
          {group === 'queued' && <span className={styles.step}>Waiting...</span>}
        </span>
      </button>
      {(group === 'active' || group === 'queued') && (
        <button
          type="button"
          className={styles.cancel}
          aria-label="Cancel generation"
          onClick={() => {
            cancelQueueItem(item.id).then(
              () => removeItem(item.id),
              () => undefined,
            );
          }}
        >
          ×
        </button>
      )}
    </div>
  );
});
