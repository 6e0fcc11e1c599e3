import { describe, expect, it } from 'vitest';
import type { CatalogueStyle, InstalledStyle } from '../../shell/api/types';
import {
  applySearchFailure,
  applySearchPage,
  baseModelLabel,
  catalogueStyleKey,
  EMPTY_LISTING,
  formatCount,
  TOKEN_HINT_SEARCH,
  unmarkRemoved,
} from './catalogue';

const style = (id: number, name = `Style ${id}`, extra: Partial<CatalogueStyle> = {}): CatalogueStyle => ({
  id,
  name,
  download_url: `https://example.invalid/${id}`,
  ...extra,
});

describe('catalogueStyleKey', () => {
  it.each([
    ['Ink Style!', 'custom_ink_style_'],
    ['ink style?', 'custom_ink_style_'],
    ['INK-STYLE.', 'custom_ink_style_'],
    ['Neon 80s', 'custom_neon_80s'],
    ['a'.repeat(100), `custom_${'a'.repeat(80)}`],
    ['Café', 'custom_caf_'],
  ])('%s gives %s', (name, key) => {
    expect(catalogueStyleKey(name)).toBe(key);
  });

  it('unmarks every result whose name collides with the removed key', () => {
    const results = [
      style(1, 'Ink Style!', { installed: true }),
      style(2, 'ink style?', { installed: true }),
      style(3, 'Ink Styles', { installed: true }),
    ];
    expect(unmarkRemoved(results, 'custom_ink_style_').map((r) => r.installed)).toEqual([false, false, true]);
  });
});

describe('labels', () => {
  it.each([
    [999, '999'],
    [1000, '1.0k'],
    [1234, '1.2k'],
    [999_999, '1000.0k'],
    [1_000_000, '1.0M'],
    [1_234_567, '1.2M'],
  ])('formatCount(%d) = %s', (n, text) => {
    expect(formatCount(n)).toBe(text);
  });

  it.each([
    ['Flux.1 D', 'Flux.2 - Klein (9B)'],
    ['ZImageTurbo', 'Z-Image Turbo'],
    ['SDXL 1.0', 'SDXL 1.0'],
  ])('baseModelLabel(%s) = %s', (name, label) => {
    expect(baseModelLabel(name)).toBe(label);
  });
});

describe('folding search answers', () => {
  const installed: InstalledStyle[] = [{ key: 'custom_style_2', name: 'Style 2', civitai_id: 2, strength: 1 }];
  const listed = applySearchPage(
    EMPTY_LISTING,
    { results: [style(1), style(2)], totalCount: 40, hasMore: true, nextCursor: '12' },
    false,
    installed,
  );

  it('marks results installed by their flag or by an installed catalogue id', () => {
    expect(listed.results.map((r) => r.installed)).toEqual([false, true]);
    expect(listed).toMatchObject({ totalCount: 40, hasMore: true, cursor: '12', error: '' });
  });

  it('appends only ids not yet listed, in order', () => {
    const next = applySearchPage(listed, { results: [style(2), style(3), style(1), style(4)], totalCount: 40 }, true, []);
    expect(next.results.map((r) => r.id)).toEqual([1, 2, 3, 4]);
  });

  it.each([
    ['a text "true" is not true', { results: [], hasMore: 'true' as unknown as boolean, nextCursor: 'x' }, false, 'x'],
    ['a missing cursor reads as empty', { results: [], hasMore: true }, true, ''],
  ])('%s', (_, page, hasMore, cursor) => {
    expect(applySearchPage(EMPTY_LISTING, page, false, [])).toMatchObject({ hasMore, cursor });
  });

  it('shows the catalogue error: a fresh search empties the list, a further page keeps it', () => {
    const fresh = applySearchPage(listed, { results: [], error: 'Catalogue busy' }, false, []);
    expect(fresh).toEqual({ ...EMPTY_LISTING, error: 'Catalogue busy' });
    const further = applySearchPage(listed, { results: [], error: 'Catalogue busy' }, true, []);
    expect(further).toMatchObject({ results: listed.results, totalCount: 40, hasMore: false, cursor: '', error: 'Catalogue busy' });
  });

  it.each([
    ['Request failed (401)', TOKEN_HINT_SEARCH],
    ['Request failed (400)', TOKEN_HINT_SEARCH],
    ['Request failed (500)', 'Request failed (500)'],
    ['', 'Search failed'],
  ])('a failed request "%s" shows %s and resets the count', (message, text) => {
    expect(applySearchFailure(listed, message, false)).toEqual({ ...EMPTY_LISTING, error: text });
    expect(applySearchFailure(listed, message, true)).toMatchObject({ results: listed.results, hasMore: false, cursor: '' });
  });
});
