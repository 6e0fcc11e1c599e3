export type TranslationTable = Readonly<Record<string, string>>;
export type TranslateVars = Readonly<Record<string, string | number>>;
export type Translate = (key: string, vars?: TranslateVars) => string;

/**
 * The table's text for the key, or the key itself. Each "{name}" marker is filled once,
 * at its first occurrence; the value goes in literally (no "$&" expansion).
 */
export function translate(table: TranslationTable, key: string, vars?: TranslateVars): string {
  let text = Object.prototype.hasOwnProperty.call(table, key) ? table[key] : key;
  if (vars) {
    for (const [name, value] of Object.entries(vars)) {
      text = text.replace(`{${name}}`, () => String(value));
    }
  }
  return text;
}
