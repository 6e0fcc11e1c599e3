import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { useSettingsStore } from '../stores/settingsStore';
import { I18nContext, setActiveTable } from './context';
import { loadTable, TABLE_LOADERS } from './loaders';
import { translate, type TranslationTable } from './translate';

export interface I18nProviderProps {
  children: ReactNode;
  loaders?: typeof TABLE_LOADERS;
}

const EMPTY: TranslationTable = {};

export function I18nProvider({ children, loaders = TABLE_LOADERS }: I18nProviderProps) {
  const locale = useSettingsStore((state) => state.language);
  // Until the first table arrives every label reads as its key; after a switch the old
  // table stays until the new one is there.
  const [table, setTable] = useState<TranslationTable>(EMPTY);

  useEffect(() => {
    let current = true;
    void loadTable(locale, loaders).then((next) => {
      // A late answer for an older choice must not replace the newer one.
      if (!current) return;
      setActiveTable(next);
      setTable(next);
    });
    return () => {
      current = false;
    };
  }, [locale, loaders]);

  const value = useMemo(() => ({ t: translate.bind(null, table), locale }), [table, locale]);
  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}
