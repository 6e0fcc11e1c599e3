import { describe, expect, it } from 'vitest';
import type { OutputRecord } from '../../shell/api/types';
import {
  allFilters,
  filterOutputs,
  followOpen,
  hasMore,
  loadMoreCount,
  modelChoices,
  modelLabel,
  neighbours,
  reconcileFilters,
  styleChoices,
  styleName,
  type GalleryFilters,
} from './gallery';
import { withNewOutputs } from '../../shell/outputsList';

// A small mixed fixture: the server's order is newest first and must be kept.
const fixture: OutputRecord[] = [
  { filename: 'v3.mp4', type: 'video', mode: 'video', model: 'ltx-video-2.3' },
  { filename: 'i2.png', type: 'image', mode: 'image', model: 'z-image', style: 'noir' },
  { filename: 'a1.wav', type: 'audio', mode: 'harnoval', style: 'default' },
  { filename: 'u1.png', type: 'image', mode: 'quimbel_upscale' },
  { filename: 'i1.png', type: 'image', mode: 'image', model: 'klein-9b', style: 'anime' },
  { filename: 'r1.mp4', type: 'video', mode: 'velunt', style: 'noir' },
];
const names = (list: readonly OutputRecord[]) => list.map((o) => o.filename);
const f = (patch: Partial<GalleryFilters>): GalleryFilters => ({ ...allFilters, ...patch });

describe('filtering', () => {
  it.each<[string, Partial<GalleryFilters>, string[], string[]]>([
    ['no filter keeps the server order', {}, [], ['v3.mp4', 'i2.png', 'a1.wav', 'u1.png', 'i1.png', 'r1.mp4']],
    ['kind', { type: 'image' }, [], ['i2.png', 'u1.png', 'i1.png']],
    ['category matches the mode', { category: 'image' }, [], ['i2.png', 'i1.png']],
    ['upscales pass only All Categories', { category: 'quimbel' }, [], []],
    ['model', { model: 'z-image' }, [], ['i2.png']],
    ['style', { style: 'noir' }, [], ['i2.png', 'r1.mp4']],
    ['filters combine', { type: 'video', style: 'noir' }, [], ['r1.mp4']],
    ['favourites only', { favoritesOnly: true }, ['i1.png', 'a1.wav', 'deleted.png'], ['a1.wav', 'i1.png']],
    ['favourites only, none set', { favoritesOnly: true }, [], []],
    ['favourites only together with a kind', { favoritesOnly: true, type: 'audio' }, ['i1.png', 'a1.wav'], ['a1.wav']],
  ])('%s', (_name, patch, favs, expected) => {
    expect(names(filterOutputs(fixture, f(patch), favs))).toEqual(expected);
  });

  it('offers distinct, sorted, non-empty model and style choices', () => {
    expect(modelChoices(fixture)).toEqual(['klein-9b', 'ltx-video-2.3', 'z-image']);
    expect(styleChoices(fixture)).toEqual(['anime', 'default', 'noir']);
    expect(modelChoices([{ filename: 'x', type: 'image', model: '' }])).toEqual([]);
  });
});

describe('a filter whose value has gone', () => {
  it.each<[string, Partial<GalleryFilters>, Partial<GalleryFilters>]>([
    ['a vanished model resets to all', { model: 'flux-dev' }, { model: 'all' }],
    ['a vanished style resets to all', { style: 'sepia', type: 'image' }, { style: 'all', type: 'image' }],
    ['present values stay', { model: 'z-image', style: 'noir' }, { model: 'z-image', style: 'noir' }],
  ])('%s', (_name, patch, expected) => {
    expect(reconcileFilters(f(patch), modelChoices(fixture), styleChoices(fixture))).toEqual(f(expected));
  });

  it('returns the same object when nothing changes, so no re-render loop starts', () => {
    const filters = f({ model: 'z-image' });
    expect(reconcileFilters(filters, ['z-image'], [])).toBe(filters);
  });
});

describe('paging by 50', () => {
  it('walks 120 outputs in three pages', () => {
    const steps: [number, boolean][] = [];
    let visible = 50;
    for (;;) {
      steps.push([visible, hasMore(visible, 120)]);
      if (!hasMore(visible, 120)) break;
      visible = loadMoreCount(visible, 120);
    }
    expect(steps).toEqual([
      [50, true],
      [100, true],
      [120, false],
    ]);
  });

  it('shows no Load More when everything fits', () => {
    expect(hasMore(50, 1)).toBe(false);
    expect(hasMore(50, 50)).toBe(false);
  });
});

describe('the open output and its neighbours', () => {
  const list = fixture;
  it.each([
    ['first tile has no previous', 0, { prev: null, next: 1 }],
    ['middle tile has both', 2, { prev: 1, next: 3 }],
    ['last tile has no next', 5, { prev: 4, next: null }],
  ])('%s', (_name, index, expected) => {
    expect(neighbours({ index, listed: true }, list.length)).toEqual(expected);
  });

  it('finds the open output again after a newer one arrives at the front', () => {
    const refreshed = [{ filename: 'new.png', type: 'image' } as OutputRecord, ...list];
    const pos = followOpen(refreshed, 'i2.png', 1);
    expect(pos).toEqual({ index: 2, listed: true });
    expect(refreshed[neighbours(pos, refreshed.length).next!].filename).toBe('a1.wav');
    expect(refreshed[neighbours(pos, refreshed.length).prev!].filename).toBe('v3.mp4');
  });

  it('keeps the gap of an output that left the list, so the arrows step to its old neighbours', () => {
    const favs = ['v3.mp4', 'a1.wav', 'i1.png'];
    const before = filterOutputs(list, f({ favoritesOnly: true }), favs);
    expect(names(before)).toEqual(['v3.mp4', 'a1.wav', 'i1.png']);
    const after = filterOutputs(list, f({ favoritesOnly: true }), ['v3.mp4', 'i1.png']);
    const pos = followOpen(after, 'a1.wav', 1);
    expect(pos).toEqual({ index: 1, listed: false });
    const n = neighbours(pos, after.length);
    expect([after[n.prev!].filename, after[n.next!].filename]).toEqual(['v3.mp4', 'i1.png']);
  });

  it('an output that left the end of the list has no next', () => {
    const pos = followOpen([list[0]], 'r1.mp4', 5);
    expect(neighbours(pos, 1)).toEqual({ prev: 0, next: null });
  });
});

describe('detail labels', () => {
  it.each([
    ['z-image', 'Z-Image Turbo'],
    ['klein-9b', 'Flux.2 - Klein (9B)'],
    ['ltx-video-2.3', 'LTX 2.3'],
    ['flux-dev', 'Flux Dev'],
  ])('model %s reads %s', (key, label) => {
    expect(modelLabel(key)).toBe(label);
  });

  it('names a style from the catalogue, else shows its key', () => {
    const styles = [{ key: 'noir', name: 'Film Noir', category: 'film' }];
    expect(styleName(styles, 'noir')).toBe('Film Noir');
    expect(styleName(styles, 'custom_x')).toBe('custom_x');
    expect(styleName(styles, undefined)).toBeUndefined();
  });
});

describe('choices as new outputs join the list', () => {
  const out = (filename: string, model?: string, style?: string): OutputRecord => ({ filename, type: 'image', model, style });
  // Each step adds records to the list the last step made; a copy of a list has no history, so
  // its choices are made from every record: what the grown list must give too.
  it.each<[string, OutputRecord[][]]>([
    ['a new model and a new style', [[out('n1.png', 'flux-dev', 'ink')]]],
    ['only values already known', [[out('n1.png', 'z-image', 'noir')], [out('n2.png', 'klein-9b')]]],
    ['a listed file again, now with another model', [[out('i1.png', 'flux-dev', 'ink')]]],
    ['an announced file again', [[out('n1.png', 'flux-dev')], [out('n1.png', 'z-image')]]],
  ])('%s', (_name, steps) => {
    let list: readonly OutputRecord[] = fixture;
    modelChoices(list);
    for (const added of steps) {
      const expected = names([...added].reverse().concat(list)).filter((n, i, all) => all.indexOf(n) === i);
      list = withNewOutputs(list, added);
      expect(names(list)).toEqual(expected);
      expect([modelChoices(list), styleChoices(list)]).toEqual([modelChoices([...list]), styleChoices([...list])]);
    }
  });

  it('a new output that brings no new value keeps the choices as they were', () => {
    const models = modelChoices(fixture);
    expect(modelChoices(withNewOutputs(fixture, [out('n1.png', 'z-image')]))).toBe(models);
  });
});
