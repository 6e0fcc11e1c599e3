// The Styles view's state: made afresh each time the view mounts, so nothing outlives it.
import { createStore } from 'zustand/vanilla';
import {
  downloadCivitaiStyle,
  fetchInstalledStyles,
  removeInstalledStyle,
  renameInstalledStyle,
  searchCivitai,
  setInstalledStyleStrength,
} from '../shell/api/client';
import type { CatalogueStyle, InstalledStyle } from '../shell/api/types';
import { errorMessage } from '../shell/feedback/friendlyError';
import { useQueueStore, useSettingsStore } from '../shell/stores';
import {
  applySearchFailure,
  applySearchPage,
  downloadFailureText,
  EMPTY_LISTING,
  markResultInstalled,
  unmarkRemoved,
  type CatalogueListing,
  type StyleSort,
} from './model/catalogue';

type StyleId = CatalogueStyle['id'];

export interface StylesState {
  installed: InstalledStyle[];
  installedLoading: boolean;
  /** The field's text; `searchedQuery` is what the listed pages were searched with. */
  query: string;
  searchedQuery: string;
  sort: StyleSort;
  listing: CatalogueListing;
  searching: boolean;
  loadingMore: boolean;
  revealed: ReadonlySet<StyleId>;
  downloading: ReadonlySet<StyleId>;
  catalogueDetail: { style: CatalogueStyle; sample: number } | null;
  installedDetailKey: string | null;

  loadInstalled(): Promise<void>;
  search(query: string, sort: StyleSort): Promise<void>;
  loadMore(): Promise<void>;
  setQuery(query: string): void;
  setSort(sort: StyleSort): Promise<void>;
  showAll(): Promise<void>;
  toggleReveal(id: StyleId): void;
  openCatalogueDetail(style: CatalogueStyle | null, sample?: number): void;
  openInstalledDetail(key: string | null): void;
  download(style: CatalogueStyle, strength: number): Promise<void>;
  remove(key: string): Promise<void>;
  rename(key: string, name: string): Promise<void>;
  setStrength(key: string, strength: number): Promise<void>;
}

function withItem<T>(set: ReadonlySet<T>, item: T, present: boolean): ReadonlySet<T> {
  const next = new Set(set);
  if (present) next.add(item);
  else next.delete(item);
  return next;
}

/** The composers' style list follows installs at once; its own failure is not the action's. */
function refreshStylePicker(): void {
  // The Imagine picker lists the styles of its image model; reload that list, not the unfiltered one.
  void useQueueStore
    .getState()
    .refreshStyles(useSettingsStore.getState().imageModel)
    .catch(() => undefined);
}

export function createStylesStore(alert: (message: string) => void = (message) => window.alert(message)) {
  // Answers of a search overtaken by a newer one are dropped.
  let searchSeq = 0;

  return createStore<StylesState>()((set, get) => {
    async function runSearch(query: string, sort: StyleSort, cursor: string, append: boolean) {
      const seq = append ? searchSeq : ++searchSeq;
      if (append) set({ loadingMore: true });
      else set({ searching: true, searchedQuery: query, listing: { ...get().listing, error: '' } });
      const nsfw = useSettingsStore.getState().showNsfw;
      try {
        const page = await searchCivitai(query, cursor, sort, nsfw);
        if (seq !== searchSeq) return;
        set({ listing: applySearchPage(get().listing, page, append, get().installed) });
      } catch (error) {
        if (seq !== searchSeq) return;
        set({ listing: applySearchFailure(get().listing, errorMessage(error), append) });
      } finally {
        if (seq === searchSeq) set(append ? { loadingMore: false } : { searching: false, loadingMore: false });
      }
    }

    const loadInstalled = async () => {
      set({ installedLoading: true });
      try {
        set({ installed: await fetchInstalledStyles() });
      } catch {
        // The previous list stays.
      } finally {
        set({ installedLoading: false });
      }
    };

    return {
      installed: [],
      installedLoading: true,
      query: '',
      searchedQuery: '',
      sort: 'Most Downloaded',
      listing: EMPTY_LISTING,
      searching: false,
      loadingMore: false,
      revealed: new Set(),
      downloading: new Set(),
      catalogueDetail: null,
      installedDetailKey: null,

      loadInstalled,
      search: (query, sort) => runSearch(query, sort, '', false),
      async loadMore() {
        const { searchedQuery, sort, listing, loadingMore } = get();
        // The next page belongs to the query that was searched, not to unsent edits of the field.
        if (loadingMore || !listing.hasMore) return;
        await runSearch(searchedQuery, sort, listing.cursor, true);
      },
      setQuery: (query) => set({ query }),
      async setSort(sort) {
        set({ sort });
        await runSearch(get().query, sort, '', false);
      },
      async showAll() {
        set({ query: '' });
        await runSearch('', get().sort, '', false);
      },
      toggleReveal: (id) => set({ revealed: withItem(get().revealed, id, !get().revealed.has(id)) }),
      openCatalogueDetail: (style, sample = 0) => set({ catalogueDetail: style ? { style, sample } : null }),
      openInstalledDetail: (key) => set({ installedDetailKey: key }),

      async download(style, strength) {
        set({ downloading: withItem(get().downloading, style.id, true) });
        try {
          await downloadCivitaiStyle({
            download_url: style.download_url,
            name: style.name,
            trigger_words: style.trigger_words,
            strength,
            civitai_id: style.id,
            civitai_url: style.civitai_url,
            base_model: style.base_model,
            thumbnail_url: style.thumbnail_url,
            sample_images: style.sample_images ?? [],
            description: style.description ?? '',
          });
        } catch (error) {
          alert(downloadFailureText(errorMessage(error)));
          return;
        } finally {
          set({ downloading: withItem(get().downloading, style.id, false) });
        }
        await loadInstalled();
        const listing = get().listing;
        set({ listing: { ...listing, results: markResultInstalled(listing.results, style.id) } });
        if (get().catalogueDetail) set({ catalogueDetail: null });
        refreshStylePicker();
      },

      async remove(key) {
        try {
          await removeInstalledStyle(key);
        } catch (error) {
          alert(errorMessage(error) || 'Remove failed');
          return;
        }
        await loadInstalled();
        const listing = get().listing;
        set({ listing: { ...listing, results: unmarkRemoved(listing.results, key) } });
        refreshStylePicker();
      },

      async rename(key, name) {
        const trimmed = name.trim();
        if (!trimmed) return;
        try {
          await renameInstalledStyle(key, trimmed);
        } catch {
          return;
        }
        set({ installed: get().installed.map((style) => (style.key === key ? { ...style, name: trimmed } : style)) });
        refreshStylePicker();
      },

      async setStrength(key, strength) {
        try {
          await setInstalledStyleStrength(key, strength);
        } catch {
          return;
        }
        set({ installed: get().installed.map((style) => (style.key === key ? { ...style, strength } : style)) });
        refreshStylePicker();
      },
    };
  });
}

export type StylesStore = ReturnType<typeof createStylesStore>;
