import { startTransition, useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { OutputRecord } from '../../shell/api/types';
import { ToastLaneFrame } from '../../shell/feedback';
import { useI18n } from '../../shell/i18n';
import { useQueueStore, useUiStore } from '../../shell/stores';
import {
  allFilters,
  categoryFilterOptions,
  countLabel,
  filterOutputs,
  followOpen,
  galleryPageSize,
  hasMore,
  loadMoreCount,
  modelChoices,
  neighbours,
  reconcileFilters,
  styleChoices,
  typeFilterOptions,
  type GalleryFilters,
} from '../model/gallery';
import { StarIcon } from '../views/icons';
import { FilterSelect } from './FilterSelect';
import { GalleryCard } from './GalleryCard';
import { GalleryDetail } from './GalleryDetail';
import { VirtualGrid } from './VirtualGrid';
import styles from './GalleryView.module.css';

interface OpenOutput {
  record: OutputRecord;
  index: number;
}

/** Every finished output as a grid of tiles, with filters, favourites and paging by 50. */
export function GalleryView() {
  const { t } = useI18n();
  const outputs = useQueueStore((s) => s.outputs);
  const favorites = useUiStore((s) => s.favorites);
  const toggleFavorite = useUiStore((s) => s.toggleFavorite);

  const [filters, setFilters] = useState<GalleryFilters>(allFilters);
  const [visibleCount, setVisibleCount] = useState(galleryPageSize);
  const [open, setOpen] = useState<OpenOutput | null>(null);

  const models = useMemo(() => modelChoices(outputs), [outputs]);
  const styleKeys = useMemo(() => styleChoices(outputs), [outputs]);

  // A filter left on a value that no output has any more goes back to "all".
  const reconciled = reconcileFilters(filters, models, styleKeys);
  if (reconciled !== filters) {
    setFilters(reconciled);
    setVisibleCount(galleryPageSize);
  }

  const filtered = useMemo(() => filterOutputs(outputs, reconciled, favorites), [outputs, reconciled, favorites]);

  const changeFilter = (patch: Partial<GalleryFilters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setVisibleCount(galleryPageSize);
  };

  // The grid is unmounted while the detail shows; coming back lands where the user was.
  // Also held as state: the grid inside measures against it in its first layout pass, before a ref is set.
  const gridRef = useRef<HTMLElement | null>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const attachScroller = useCallback((el: HTMLElement | null) => {
    gridRef.current = el;
    setScroller(el);
  }, []);
  const gridScroll = useRef(0);
  const restoreScroll = useCallback(() => {
    if (gridRef.current) gridRef.current.scrollTop = gridScroll.current;
  }, []);
  // Tiles pass only their record, so a list that shifts does not redraw every tile.
  const filteredRef = useRef(filtered);
  useLayoutEffect(() => {
    filteredRef.current = filtered;
  });
  const onOpen = useCallback((record: OutputRecord) => {
    gridScroll.current = gridRef.current?.scrollTop ?? 0;
    setOpen({ record, index: filteredRef.current.findIndex((o) => o.filename === record.filename) });
  }, []);

  if (open) {
    // The open output is followed by name when the list changes under it.
    const pos = followOpen(filtered, open.record.filename, open.index);
    if (pos.index !== open.index) setOpen({ ...open, index: pos.index });
    const current = outputs.find((o) => o.filename === open.record.filename) ?? open.record;
    const n = neighbours(pos, filtered.length);
    const go = (i: number | null) => (i === null ? undefined : () => setOpen({ record: filtered[i], index: i }));
    return (
      <ToastLaneFrame>
        <GalleryDetail
          key={current.filename}
          output={current}
          onClose={() => setOpen(null)}
          onPrev={go(n.prev)}
          onNext={go(n.next)}
          isFav={favorites.includes(current.filename)}
          onToggleFav={() => toggleFavorite(current.filename)}
        />
      </ToastLaneFrame>
    );
  }

  const shown = filtered.slice(0, visibleCount);
  // The next page is drawn after the click has been answered, never inside it.
  const loadMore = () => startTransition(() => setVisibleCount((v) => loadMoreCount(v, filtered.length)));
  const favSet = new Set(favorites);

  return (
    <ToastLaneFrame>
      <main ref={attachScroller} className={styles.gallery} data-testid="gallery-view">
        <div className={styles.toolbar}>
          <button
            type="button"
            className={`${styles.favButton} ${filters.favoritesOnly ? styles.favButtonOn : ''}`}
            aria-pressed={filters.favoritesOnly}
            onClick={() => changeFilter({ favoritesOnly: !filters.favoritesOnly })}
          >
            <StarIcon filled={filters.favoritesOnly} />
            {t('gallery.favorites')}
          </button>
          <FilterSelect label="Type" value={reconciled.type} options={typeFilterOptions} onChange={(type) => changeFilter({ type })} />
          <FilterSelect
            label="Category"
            value={reconciled.category}
            options={categoryFilterOptions()}
            onChange={(category) => changeFilter({ category })}
          />
          {models.length > 0 && (
            <FilterSelect
              label="Model"
              value={reconciled.model}
              options={[{ value: 'all', label: 'All Models' }, ...models.map((m) => ({ value: m, label: m }))]}
              onChange={(model) => changeFilter({ model })}
            />
          )}
          {styleKeys.length > 0 && (
            <FilterSelect
              label="Style"
              value={reconciled.style}
              options={[{ value: 'all', label: 'All Styles' }, ...styleKeys.map((s) => ({ value: s, label: s }))]}
              onChange={(style) => changeFilter({ style })}
            />
          )}
          <span className={styles.count} data-testid="gallery-count">
            {countLabel(filtered.length)}
          </span>
        </div>
        {filtered.length === 0 ? (
          <p className={styles.emptyText}>No outputs match your filters.</p>
        ) : (
          <VirtualGrid
            items={shown}
            scroller={scroller}
            onSized={restoreScroll}
            renderItem={(o) => (
              <GalleryCard key={o.filename} output={o} isFav={favSet.has(o.filename)} onToggleFav={toggleFavorite} onOpen={onOpen} />
            )}
          />
        )}
        {hasMore(visibleCount, filtered.length) && (
          <div className={styles.moreRow}>
            <button type="button" className={styles.moreButton} onClick={loadMore}>
              {t('gallery.loadMore')}
            </button>
          </div>
        )}
      </main>
    </ToastLaneFrame>
  );
}
