import { useEffect } from 'react';
import type { CatalogueStyle } from '../shell/api/types';
import { useI18n } from '../shell/i18n';
import { formatCount, STYLE_SORTS, type StyleSort } from './model/catalogue';
import { BaseModelChip, EyeButton } from './StyleChips';
import { StyleThumb } from './StyleThumb';
import { useStyles } from './StylesContext';
import styles from './StylesView.module.css';

/** How long typing rests before the catalogue is searched for it. */
export const SEARCH_DEBOUNCE_MS = 350;

export function CatalogueToolbar() {
  const { t } = useI18n();
  const query = useStyles((s) => s.query);
  const sort = useStyles((s) => s.sort);
  const searching = useStyles((s) => s.searching);
  const total = useStyles((s) => s.listing.totalCount);
  const setQuery = useStyles((s) => s.setQuery);
  const search = useStyles((s) => s.search);
  const setSort = useStyles((s) => s.setSort);
  const searchedQuery = useStyles((s) => s.searchedQuery);
  // The search runs as the user types, once the typing rests; Enter runs it at once.
  useEffect(() => {
    if (query === searchedQuery) return;
    const timer = setTimeout(() => void search(query, sort), SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [query, searchedQuery, search, sort]);
  return (
    <div className={styles.toolbar}>
      <input
        className={styles.search}
        type="search"
        placeholder={t('styles.search.placeholder')}
        aria-label={t('styles.search.placeholder')}
        value={query}
        onChange={(e) => setQuery(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && !searching) void search(query, sort);
        }}
      />
      <select className={styles.sort} aria-label="Sort" value={sort} onChange={(e) => void setSort(e.target.value as StyleSort)}>
        {STYLE_SORTS.map((option) => (
          <option key={option.value} value={option.value}>
            {t(option.labelKey)}
          </option>
        ))}
      </select>
      {total > 0 && <span className={styles.count}>{t('styles.results', { count: total })}</span>}
    </div>
  );
}

export function CatalogueSection({ onDownload }: { onDownload: (style: CatalogueStyle) => void }) {
  const { t } = useI18n();
  const listing = useStyles((s) => s.listing);
  const searching = useStyles((s) => s.searching);
  const loadingMore = useStyles((s) => s.loadingMore);
  const query = useStyles((s) => s.query);
  const showAll = useStyles((s) => s.showAll);
  const loadMore = useStyles((s) => s.loadMore);
  const showAllButton = query !== '' && (
    <button type="button" className={styles.linkButton} onClick={() => void showAll()}>
      {t('styles.showAll')}
    </button>
  );
  return (
    <section className={styles.section} data-testid="catalogue">
      <div className={styles.sectionHeader}>
        <span className={styles.sectionTitle}>{t('styles.browse')}</span>
        <span className={styles.rule} />
      </div>
      {listing.error && (
        <div className={styles.note}>
          <span className={styles.error} role="alert">
            {listing.error}
          </span>
          {showAllButton}
        </div>
      )}
      {searching && listing.results.length === 0 && <p className={styles.note}>{t('styles.searching')}</p>}
      {!searching && listing.results.length === 0 && !listing.error && (
        <div className={styles.note}>
          <span>{t('styles.noResults')}</span>
          {showAllButton}
        </div>
      )}
      <div className={styles.grid}>
        {listing.results.map((style) => (
          <CatalogueCard key={style.id} style={style} onDownload={() => onDownload(style)} />
        ))}
      </div>
      {listing.hasMore && (
        <button type="button" className={styles.loadMore} disabled={loadingMore} onClick={() => void loadMore()}>
          {loadingMore ? t('common.loading') : t('styles.loadMore')}
        </button>
      )}
    </section>
  );
}

/** The installed badge, the running download or the Download button. */
export function DownloadState({ style, onDownload }: { style: CatalogueStyle; onDownload: () => void }) {
  const { t } = useI18n();
  const downloading = useStyles((s) => s.downloading.has(style.id));
  if (style.installed) return <span className={styles.badge}>{t('styles.installedBadge')}</span>;
  if (downloading) {
    return (
      <span className={styles.downloading}>
        {t('styles.downloading')}
        <span className={styles.bar} />
      </span>
    );
  }
  return (
    <button type="button" className={styles.footerButton} onClick={onDownload}>
      {t('styles.download')}
    </button>
  );
}

function CatalogueCard({ style, onDownload }: { style: CatalogueStyle; onDownload: () => void }) {
  const revealed = useStyles((s) => s.revealed.has(style.id));
  const toggleReveal = useStyles((s) => s.toggleReveal);
  const openDetail = useStyles((s) => s.openCatalogueDetail);
  return (
    // The pointer opens the detail anywhere on the card; the keyboard through the name, a
    // button whose click reaches the card's. The card's other buttons stand beside it.
    <article className={styles.card} data-style-id={style.id} aria-label={style.name} onClick={() => openDetail(style)}>
      <div className={styles.thumbBox}>
        <StyleThumb url={style.thumbnail_url} blurred={style.nsfw === true && !revealed} />
        {style.nsfw && <EyeButton revealed={revealed} onToggle={() => toggleReveal(style.id)} />}
      </div>
      <div className={styles.cardBody}>
        <button type="button" className={`${styles.name} ${styles.nameButton}`}>
          {style.name}
        </button>
        <span className={styles.creator}>by {style.creator}</span>
        <div className={styles.meta}>
          <span>{formatCount(style.downloads ?? 0)}</span>
          {(style.rating ?? 0) > 0 && <span>★ {style.rating}</span>}
          {(style.size_mb ?? 0) > 0 && <span>{style.size_mb} MB</span>}
        </div>
        <BaseModelChip name={style.base_model} />
      </div>
      <footer className={styles.cardFooter} onClick={(e) => e.stopPropagation()}>
        <DownloadState style={style} onDownload={onDownload} />
      </footer>
    </article>
  );
}
