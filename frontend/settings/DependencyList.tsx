import type { DependencyCheck } from '../shell/api/types';
import styles from './SettingsModal.module.css';

const DOT_COLOURS: Readonly<Record<string, string>> = { ok: '#4ade80', warn: '#fbbf24', error: '#f87171' };

export function DependencyList({ checks }: { checks: DependencyCheck[] }) {
  return (
    <ul className={styles.checks} data-testid="dependency-list">
      {checks.map((check) => (
        <li key={check.name} className={styles.check}>
          <div className={styles.checkLine}>
            <span className={styles.dot} data-status={check.status} style={{ background: DOT_COLOURS[check.status] ?? 'transparent' }} />
            <span className={styles.checkName}>{check.name}</span>
            <span className={styles.mono}>{check.version}</span>
          </div>
          {check.detail && <div className={styles.checkDetail}>{check.detail}</div>}
        </li>
      ))}
    </ul>
  );
}
