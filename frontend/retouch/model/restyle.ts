// The restyle picker's categories and pages.
import type { RestyleStyle } from '../../shell/api/types';

export const RESTYLE_PAGE_SIZE = 30;
export const ALL_CATEGORIES = 'All';

/** "All" first, then each category once, in code-unit order. */
export function restyleCategories(styles: readonly RestyleStyle[]): string[] {
  return [ALL_CATEGORIES, ...[...new Set(styles.map((s) => s.category))].sort()];
}

export function stylesInCategory(styles: readonly RestyleStyle[], category: string): RestyleStyle[] {
  return category === ALL_CATEGORIES ? [...styles] : styles.filter((s) => s.category === category);
}
