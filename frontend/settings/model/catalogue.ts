// Pure rules of the Styles view: labels, the installed-key slug and how search answers
// fold into the listed results.
import type { CatalogueSearchPage, CatalogueStyle, InstalledStyle } from '../../shell/api/types';

export const STYLE_SORTS = [
  { value: 'Most Downloaded', labelKey: 'styles.sort.mostDownloaded' },
  { value: 'Newest', labelKey: 'styles.sort.newest' },
  { value: 'Highest Rated', labelKey: 'styles.sort.highestRated' },
] as const;

export type StyleSort = (typeof STYLE_SORTS)[number]['value'];

export const BASE_MODEL_LABELS: Readonly<Record<string, string>> = {
  zimageturbo: 'Z-Image Turbo',
  zimagebase: 'Z-Image Turbo',
  'flux.1 d': 'Flux.2 - Klein (9B)',
  'flux.2 klein 9b': 'Flux.2 - Klein (9B)',
  'flux.2 klein 9b-base': 'Flux.2 - Klein (9B)',
};

export function baseModelLabel(name: string): string {
  return BASE_MODEL_LABELS[name.toLowerCase()] ?? name;
}

export function formatCount(n: number): string {
  if (n >= 1_000_000) return `${(n / 1_000_000).toFixed(1)}M`;
  if (n >= 1_000) return `${(n / 1_000).toFixed(1)}k`;
  return String(n);
}

/** The key the server gives a style downloaded under this name (UTF-16 units, like the server). */
export function catalogueStyleKey(name: string): string {
  return `custom_${name
    .toLowerCase()
    .replace(/[^a-z0-9]/g, '_')
    .slice(0, 80)}`;
}

export const TOKEN_HINT_SEARCH = 'CivitAI requires an API token. Set yours in Settings → CivitAI.';
export const TOKEN_HINT_DOWNLOAD = 'CivitAI API token required. Add your token in Settings to download this style.';

export function searchFailureText(message: string): string {
  const text = message || 'Search failed';
  return text.includes('400') || text.includes('401') ? TOKEN_HINT_SEARCH : text;
}

export function downloadFailureText(message: string): string {
  const text = message || 'Download failed';
  return text.includes('401') || text.includes('Unauthorized') ? TOKEN_HINT_DOWNLOAD : text;
}

export interface CatalogueListing {
  results: CatalogueStyle[];
  totalCount: number;
  cursor: string;
  hasMore: boolean;
  error: string;
}

export const EMPTY_LISTING: CatalogueListing = { results: [], totalCount: 0, cursor: '', hasMore: false, error: '' };

function markInstalled(result: CatalogueStyle, installed: readonly InstalledStyle[]): CatalogueStyle {
  const mine = result.installed === true || installed.some((style) => style.civitai_id === result.id);
  return { ...result, installed: mine };
}

/** Folds one search answer into the listing; appending keeps listed ids and adds only new ones. */
export function applySearchPage(
  listing: CatalogueListing,
  page: CatalogueSearchPage,
  append: boolean,
  installed: readonly InstalledStyle[],
): CatalogueListing {
  if (page.error) {
    return append ? { ...listing, error: page.error, hasMore: false, cursor: '' } : { ...EMPTY_LISTING, error: page.error };
  }
  const incoming = (page.results ?? []).map((result) => markInstalled(result, installed));
  let results = incoming;
  if (append) {
    const listed = new Set(listing.results.map((result) => result.id));
    results = [...listing.results, ...incoming.filter((result) => !listed.has(result.id))];
  }
  return {
    results,
    totalCount: page.totalCount ?? 0,
    hasMore: page.hasMore === true,
    cursor: page.nextCursor ?? '',
    error: '',
  };
}

/** A search request that failed; a fresh search also drops the count it no longer shows. */
export function applySearchFailure(listing: CatalogueListing, message: string, append: boolean): CatalogueListing {
  const error = searchFailureText(message);
  return append ? { ...listing, error, hasMore: false, cursor: '' } : { ...EMPTY_LISTING, error };
}

export function markResultInstalled(results: CatalogueStyle[], id: CatalogueStyle['id']): CatalogueStyle[] {
  return results.map((result) => (result.id === id ? { ...result, installed: true } : result));
}

/** After a removal every result whose name slugs to the removed key is no longer installed. */
export function unmarkRemoved(results: CatalogueStyle[], key: string): CatalogueStyle[] {
  return results.map((result) => (catalogueStyleKey(result.name) === key ? { ...result, installed: false } : result));
}
