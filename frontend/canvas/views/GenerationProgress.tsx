import { m } from 'motion/react';
import { phaseLabel, stepPercent, videoProgressPercent } from '../../shell/format';
import styles from './GenerationProgress.module.css';

interface Props {
  step?: number;
  total?: number;
  phase?: string;
  isVideo: boolean;
  complete?: boolean;
}

export function GenerationProgress({ step, total, phase, isVideo, complete = false }: Props) {
  const label = complete ? '' : phaseLabel(phase, isVideo);
  const percent = complete ? 100 : isVideo ? videoProgressPercent(phase, step, total) : stepPercent(step, total);
  return (
    <div className={styles.progress} data-testid="generation-progress">
      <span className={styles.label}>{label}</span>
      {percent != null && (
        <div className={styles.track} role="progressbar" aria-valuenow={Math.round(percent)} aria-valuemin={0} aria-valuemax={100}>
          {isVideo ? (
            <m.div
              className={`${styles.fill} ${styles.videoFill}`}
              animate={{ width: `${percent}%` }}
              initial={false}
              transition={{ duration: 2, ease: [0.4, 0, 0.2, 1] }}
            />
          ) : (
            <m.div
              className={styles.fill}
              initial={{ width: 0 }}
              animate={{ width: `${percent}%` }}
              transition={{ duration: 0.3, ease: 'easeOut' }}
            />
          )}
        </div>
      )}
    </div>
  );
}
