import { useRef, useState } from 'react';
import type { InstalledStyle } from '../shell/api/types';
import { useI18n } from '../shell/i18n';
import { BaseModelChip, WordChips } from './StyleChips';
import { StyleThumb } from './StyleThumb';
import { useStyles } from './StylesContext';
import { useRevealedCount } from './useRevealedCount';
import styles from './StylesView.module.css';

export function InstalledSection({ onRemove }: { onRemove: (style: InstalledStyle) => void }) {
  const { t } = useI18n();
  const installed = useStyles((s) => s.installed);
  const loading = useStyles((s) => s.installedLoading);
  const [open, setOpen] = useState(true);
  const { count, sentinel } = useRevealedCount(installed.length, 120);

  if (installed.length === 0) return loading ? <p className={styles.note}>{t('common.loading')}</p> : null;
  return (
    <section className={styles.section} data-testid="installed-styles">
      <button type="button" className={styles.sectionHeader} aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className={open ? `${styles.chevron} ${styles.chevronOpen}` : styles.chevron}>›</span>
        <span className={styles.sectionTitle}>{t('styles.installed')}</span>
        <span className={styles.count}>{installed.length}</span>
        <span className={styles.rule} />
      </button>
      {open && (
        <div className={styles.grid}>
          {installed.slice(0, count).map((style) => (
            <InstalledCard key={style.key} style={style} onRemove={() => onRemove(style)} />
          ))}
          {sentinel && <div ref={sentinel} aria-hidden />}
        </div>
      )}
    </section>
  );
}

function InstalledCard({ style, onRemove }: { style: InstalledStyle; onRemove: () => void }) {
  const { t } = useI18n();
  const openDetail = useStyles((s) => s.openInstalledDetail);
  const rename = useStyles((s) => s.rename);
  const [editing, setEditing] = useState<string | null>(null);
  // Enter removes the field, which also blurs it: the edit is committed once.
  const committed = useRef(false);

  const startEdit = () => {
    committed.current = false;
    setEditing(style.name);
  };
  const commit = () => {
    if (committed.current || editing === null) return;
    committed.current = true;
    const text = editing;
    setEditing(null);
    void rename(style.key, text);
  };
  const cancel = () => {
    committed.current = true;
    setEditing(null);
  };

  return (
    // Opened as a catalogue card is: anywhere by the pointer, by the keyboard through the name.
    <article className={styles.card} data-style-key={style.key} aria-label={style.name} onClick={() => openDetail(style.key)}>
      <div className={styles.thumbBox}>
        <StyleThumb url={style.thumbnail_url} />
      </div>
      <div className={styles.cardBody}>
        {editing !== null ? (
          <input
            className={styles.renameField}
            aria-label="Style name"
            autoFocus
            value={editing}
            onClick={(e) => e.stopPropagation()}
            onChange={(e) => setEditing(e.target.value)}
            onBlur={commit}
            onKeyDown={(e) => {
              e.stopPropagation();
              if (e.key === 'Enter') commit();
              else if (e.key === 'Escape') cancel();
            }}
          />
        ) : (
          <div className={styles.nameRow}>
            <button type="button" className={`${styles.name} ${styles.nameButton}`}>
              {style.name}
            </button>
            <button
              type="button"
              className={styles.pencil}
              title="Rename"
              aria-label="Rename"
              onClick={(e) => {
                e.stopPropagation();
                startEdit();
              }}
            >
              ✎
            </button>
          </div>
        )}
        <div className={styles.meta}>
          <span>{style.size_mb ?? 0} MB</span>
          <BaseModelChip name={style.base_model} />
        </div>
        <WordChips words={style.trigger_words ?? []} limit={2} />
      </div>
      <footer className={styles.cardFooter} onClick={(e) => e.stopPropagation()}>
        <button type="button" className={styles.footerButton} onClick={onRemove}>
          {t('styles.remove')}
        </button>
      </footer>
    </article>
  );
}
