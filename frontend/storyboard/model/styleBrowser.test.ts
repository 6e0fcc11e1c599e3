import { describe, expect, it } from 'vitest';
import type { StyleEntry } from '../../shell/api/types';
import { browseStyles, styleCategories } from './styleBrowser';

const style = (key: string, name: string, category: string): StyleEntry => ({ key, name, category });
const styles = [
  style('noir', 'Film Noir', 'Cinema'),
  style('ink', 'Ink Wash', 'Painting'),
  style('neon', 'Neon Noir', 'Cinema'),
  style('oil', 'Oil', 'Painting'),
  style('anime', 'Anime Cel', 'Animation'),
];
const shown = (groups: ReturnType<typeof browseStyles>) => groups.map((g) => `${g.category}: ${g.styles.map((s) => s.key).join(' ')}`);

describe('style browser', () => {
  it('offers each category once, in order', () => {
    expect(styleCategories(styles)).toEqual(['Animation', 'Cinema', 'Painting']);
  });

  it.each<[string, string | null, string, string[]]>([
    ['everything, grouped and ordered', null, '', ['Animation: anime', 'Cinema: noir neon', 'Painting: ink oil']],
    ['a search in any case', null, 'NOIR', ['Cinema: noir neon']],
    ['a category', 'Painting', '', ['Painting: ink oil']],
    ['both filters', 'Painting', 'noir', []],
  ])('%s', (_name, category, search, groups) => {
    expect(shown(browseStyles(styles, category, search))).toEqual(groups);
  });
});
