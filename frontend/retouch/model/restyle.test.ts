// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { RestyleStyle } from '../../shell/api/types';
import { restyleCategories, stylesInCategory } from './restyle';

const style = (key: string, category: string): RestyleStyle => ({ key, display_name: key, category, thumbnail_url: '' });
const styles = [style('a', 'paint'), style('b', 'Photo'), style('c', 'paint'), style('d', 'anime')];

describe('restyle picker', () => {
  it('lists "All" and each category once in code-unit order', () => {
    expect(restyleCategories(styles)).toEqual(['All', 'Photo', 'anime', 'paint']);
    expect(restyleCategories([])).toEqual(['All']);
  });

  it.each([
    ['All', ['a', 'b', 'c', 'd']],
    ['paint', ['a', 'c']],
    ['missing', []],
  ])('%s shows %j', (category, keys) => {
    expect(stylesInCategory(styles, category).map((s) => s.key)).toEqual(keys);
  });
});
