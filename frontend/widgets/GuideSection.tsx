import type { ReactNode } from 'react';
import { useI18n } from '../shell/i18n';
import styles from './GuideSection.module.css';

/** The collapsible help box of a panel; closed on every mount. */
export function GuideSection({ children }: { children: ReactNode }) {
  const { t } = useI18n();
  return (
    <details className={styles.guide}>
      <summary className={styles.summary}>
        <svg className={styles.book} viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
          <path
            d="M4 5.5A2.5 2.5 0 0 1 6.5 3H20v15H6.5A2.5 2.5 0 0 0 4 20.5v-15zM4 20.5A2.5 2.5 0 0 0 6.5 23H20v-5"
            fill="none"
            stroke="currentColor"
            strokeWidth="1.6"
            strokeLinejoin="round"
          />
        </svg>
        <span>{t('common.guide')}</span>
        <svg className={styles.chevron} viewBox="0 0 12 12" width="12" height="12" aria-hidden="true">
          <path d="M3 4.5l3 3 3-3" fill="none" stroke="currentColor" strokeWidth="1.4" strokeLinecap="round" />
        </svg>
      </summary>
      <div className={styles.body}>{children}</div>
    </details>
  );
}

/** A set-off example paragraph inside a guide. */
export function GuideExample({ children }: { children: ReactNode }) {
  return <p className={styles.example}>{children}</p>;
}
