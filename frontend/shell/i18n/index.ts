export { useI18n, t, type I18nValue } from './context';
export { I18nProvider } from './I18nProvider';
export { translate, type Translate, type TranslateVars, type TranslationTable } from './translate';
export { LANGUAGES } from './loaders';
