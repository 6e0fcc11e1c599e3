import type { TranslationTable } from './translate';

type TableModule = { default?: TranslationTable } & Record<string, unknown>;

// A fixed map, so a stored language text never becomes a module path. Each table is
// built as a script of its own and fetched only when chosen.
export const TABLE_LOADERS: Record<string, () => Promise<TableModule>> = {
  en: () => import('../../locales/en.json'),
  it: () => import('../../locales/it.json'),
  es: () => import('../../locales/es.json'),
  fr: () => import('../../locales/fr.json'),
  de: () => import('../../locales/de.json'),
};

export const LANGUAGES = Object.keys(TABLE_LOADERS);

function tableOf(module: TableModule): TranslationTable {
  return (module.default ?? module) as TranslationTable;
}

/** The table of a language; English when there is none or it fails to load. */
export async function loadTable(
  language: string,
  loaders: Record<string, () => Promise<TableModule>> = TABLE_LOADERS,
): Promise<TranslationTable> {
  const loader = Object.prototype.hasOwnProperty.call(loaders, language) ? loaders[language] : undefined;
  if (loader) {
    try {
      return tableOf(await loader());
    } catch {
      // Fall through to English.
    }
  }
  return tableOf(await loaders.en());
}
