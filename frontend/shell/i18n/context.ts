import { createContext, useContext } from 'react';
import { translate, type TranslationTable, type Translate, type TranslateVars } from './translate';

export interface I18nValue {
  t: Translate;
  locale: string;
}

const identity: Translate = (key) => key;

export const I18nContext = createContext<I18nValue>({ t: identity, locale: 'en' });

/** `t` and `locale`; outside a provider `t` gives the key back and the locale is "en". */
export function useI18n(): I18nValue {
  return useContext(I18nContext);
}

// The table the mounted provider shows, for plain code outside components.
let activeTable: TranslationTable = {};

export function setActiveTable(table: TranslationTable): void {
  activeTable = table;
}

/** Looks a key up in the table that the page currently shows. */
export function t(key: string, vars?: TranslateVars): string {
  return translate(activeTable, key, vars);
}
