// The gallery's filters, favourites, paging and labels, as plain functions over the output list.
import type { OutputRecord, StyleEntry } from '../../shell/api/types';
import { countOf, humanizeKey } from '../../shell/format';
import { filterCategories, type ModeRegistry } from '../../shell/layout/modeConfig';
import { outputsGrownFrom } from '../../shell/outputsList';

export const galleryPageSize = 50;

export const modelDisplayNames: Record<string, string> = {
  'z-image': 'Z-Image Turbo',
  'klein-9b': 'Flux.2 - Klein (9B)',
  'ltx-video-2.3': 'LTX 2.3',
};

export interface FilterOption {
  value: string;
  label: string;
}

export const typeFilterOptions: readonly FilterOption[] = [
  { value: 'all', label: 'All Types' },
  { value: 'image', label: 'Image' },
  { value: 'video', label: 'Video' },
  { value: 'audio', label: 'Audio' },
];

export const categoryFilterOptions = (modes?: ModeRegistry): FilterOption[] => [
  { value: 'all', label: 'All Categories' },
  ...filterCategories(modes),
];

export interface GalleryFilters {
  type: string;
  category: string;
  model: string;
  style: string;
  favoritesOnly: boolean;
}

export const allFilters: GalleryFilters = { type: 'all', category: 'all', model: 'all', style: 'all', favoritesOnly: false };

interface Choices {
  models: string[];
  styles: string[];
}

const sorted = (values: Iterable<string>) => [...values].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));

/** The distinct non-empty values of `field` that `outputs` add to `known`, or null when none. */
function grown(known: readonly string[], outputs: readonly OutputRecord[], field: 'model' | 'style'): string[] | null {
  const seen = new Set(known);
  for (const output of outputs) {
    const value = output[field];
    if (value) seen.add(value);
  }
  return seen.size === known.length ? null : sorted(seen);
}

const choicesOf = new WeakMap<readonly OutputRecord[], Choices>();

/**
 * The model and style choices of a list: made once per list, and for a list that new outputs
 * made from one already seen, from its choices and the new records alone, so a new output in
 * a large library costs no pass over every record.
 */
function galleryChoices(outputs: readonly OutputRecord[]): Choices {
  const known = choicesOf.get(outputs);
  if (known) return known;
  const from = outputsGrownFrom(outputs);
  const base = from && choicesOf.get(from.base);
  const made = base
    ? { models: grown(base.models, from.added, 'model') ?? base.models, styles: grown(base.styles, from.added, 'style') ?? base.styles }
    : { models: grown([], outputs, 'model') ?? [], styles: grown([], outputs, 'style') ?? [] };
  choicesOf.set(outputs, made);
  return made;
}

export const modelChoices = (outputs: readonly OutputRecord[]) => galleryChoices(outputs).models;
export const styleChoices = (outputs: readonly OutputRecord[]) => galleryChoices(outputs).styles;

/** Keeps the server's order; every active filter must pass. */
export function filterOutputs(outputs: readonly OutputRecord[], f: GalleryFilters, favorites: readonly string[]): readonly OutputRecord[] {
  // No filter: the list itself, not a copy of a large library.
  if (f.type === 'all' && f.category === 'all' && f.model === 'all' && f.style === 'all' && !f.favoritesOnly) return outputs;
  const favSet = new Set(favorites);
  return outputs.filter(
    (o) =>
      (f.type === 'all' || o.type === f.type) &&
      (f.category === 'all' || o.mode === f.category) &&
      (f.model === 'all' || o.model === f.model) &&
      (f.style === 'all' || o.style === f.style) &&
      (!f.favoritesOnly || favSet.has(o.filename)),
  );
}

/**
 * A model or style filter whose value is no longer among the choices (its last
 * output was deleted) would hide its own drop-down and leave the gallery empty
 * with no way to clear it, so it falls back to "all".
 */
export function reconcileFilters(f: GalleryFilters, models: readonly string[], styles: readonly string[]): GalleryFilters {
  const model = f.model !== 'all' && !models.includes(f.model) ? 'all' : f.model;
  const style = f.style !== 'all' && !styles.includes(f.style) ? 'all' : f.style;
  return model === f.model && style === f.style ? f : { ...f, model, style };
}

export const loadMoreCount = (visible: number, filteredLength: number) => Math.min(visible + galleryPageSize, filteredLength);
export const hasMore = (visible: number, filteredLength: number) => visible < filteredLength;

export interface OpenPosition {
  index: number;
  /** false once the open output has left the filtered list (an un-favourite, a filter). */
  listed: boolean;
}

/**
 * Where the open output now stands after the list changed: found again by file
 * name, so a refresh never swaps the shown output for whatever took its index.
 * An output that left the list keeps its old place as a gap between neighbours.
 */
export function followOpen(filtered: readonly OutputRecord[], filename: string, oldIndex: number): OpenPosition {
  const at = filtered.findIndex((o) => o.filename === filename);
  return at >= 0 ? { index: at, listed: true } : { index: Math.min(oldIndex, filtered.length), listed: false };
}

export interface Neighbours {
  prev: number | null;
  next: number | null;
}

export function neighbours(pos: OpenPosition, filteredLength: number): Neighbours {
  const prev = pos.index - 1;
  const next = pos.listed ? pos.index + 1 : pos.index;
  return {
    prev: prev >= 0 && prev < filteredLength ? prev : null,
    next: next >= 0 && next < filteredLength ? next : null,
  };
}

export const modelLabel = (key: string) => modelDisplayNames[key] ?? humanizeKey(key);

/** A style's display name from the catalogue, else its raw key. */
export function styleName(styles: readonly StyleEntry[], key: string | null | undefined): string | undefined {
  if (!key) return undefined;
  return styles.find((s) => s.key === key)?.name ?? key;
}

export const countLabel = (n: number) => countOf(n, 'item');
