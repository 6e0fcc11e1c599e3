import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { translate } from './translate';

const table = { 'styles.results': '{count} results', twice: '{count} and {count}', hi: 'Hi {name}' };

describe('translate', () => {
  it.each([
    ['a known key', 'hi', undefined, 'Hi {name}'],
    ['an unknown key gives the key', 'nav.nothing', undefined, 'nav.nothing'],
    ['a placeholder', 'styles.results', { count: 12 }, '12 results'],
    ['only the first of a repeated marker', 'twice', { count: 3 }, '3 and {count}'],
    ['a value with replacement patterns goes in literally', 'hi', { name: '$& $1' }, 'Hi $& $1'],
    ['a key that is an object property name', 'toString', undefined, 'toString'],
  ])('%s', (_name, key, vars, expected) => {
    expect(translate(table, key, vars)).toBe(expected);
  });
});

describe('translation tables', () => {
  const load = (language: string) =>
    JSON.parse(readFileSync(join(import.meta.dirname, '../../locales', `${language}.json`), 'utf8')) as Record<string, string>;
  const english = load('en');

  it.each(['it', 'es', 'fr', 'de'])('%s has exactly the English keys, none empty', (language) => {
    const other = load(language);
    expect(Object.keys(other).sort()).toEqual(Object.keys(english).sort());
    expect(Object.entries(other).filter(([, text]) => !text.trim())).toEqual([]);
  });

  it.each([
    ['nav.imagine', ['Imagine', 'Immagina', 'Imaginar', 'Imaginer', 'Erstellen']],
    ['nav.retexture', ['Retexture', 'Ritextura', 'Retexturizar', 'Retexturer', 'Retexturieren']],
    ['nav.sound', ['Sound', 'Audio', 'Sonido', 'Son', 'Ton']],
    ['nav.storyboard', ['Storyboard', 'Storyboard', 'Storyboard', 'Storyboard', 'Storyboard']],
    ['context.soundStudio', ['Sound Studio', 'Studio Audio', 'Estudio de sonido', 'Studio son', 'Tonstudio']],
    ['styles.results', ['{count} results', '{count} risultati', '{count} resultados', '{count} résultats', '{count} Ergebnisse']],
  ])('%s in en, it, es, fr, de', (key, texts) => {
    expect(['en', 'it', 'es', 'fr', 'de'].map((language) => load(language)[key])).toEqual(texts);
  });

  it('keeps the placeholder in every language', () => {
    for (const language of ['en', 'it', 'es', 'fr', 'de']) expect(load(language)['styles.results']).toContain('{count}');
  });
});
