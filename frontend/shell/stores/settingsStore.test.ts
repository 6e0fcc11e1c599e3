import { describe, expect, it } from 'vitest';
import { memoryStorage, throwingStorage } from '../../test/fakeStorage';
import { createSettingsStore, SETTING_DEFAULTS } from './settingsStore';

describe('settings restored from local storage', () => {
  it.each([
    ['JSON text of "light"', { 'pelmar.theme': '"light"' }, 'theme', 'light'],
    ['"system"', { 'pelmar.theme': '"system"' }, 'theme', 'system'],
    ['text that is not JSON', { 'pelmar.theme': 'light' }, 'theme', 'dark'],
    ['an unknown theme', { 'pelmar.theme': '"sepia"' }, 'theme', 'dark'],
    ['a number where a theme belongs', { 'pelmar.theme': '42' }, 'theme', 'dark'],
    ['false for a flag', { 'pelmar.enhancePrompt': 'false' }, 'enhancePrompt', false],
    ['a string for a flag', { 'pelmar.enhancePrompt': '"no"' }, 'enhancePrompt', true],
    ['a language without a table is kept', { 'pelmar.language': '"xx"' }, 'language', 'xx'],
    ['damaged JSON', { 'pelmar.defaultAspectRatio': '{"' }, 'defaultAspectRatio', '9:16'],
    ['missing key', {}, 'imageModel', 'z-image'],
  ] as const)('%s', (_name, stored, field, expected) => {
    const store = createSettingsStore(() => memoryStorage(stored));
    expect(store.getState()[field]).toBe(expected);
  });

  it('gives every default when storage throws', () => {
    const store = createSettingsStore(() => throwingStorage());
    const { theme, enhancePrompt, language, videoMode } = store.getState();
    expect({ theme, enhancePrompt, language, videoMode }).toEqual({
      theme: SETTING_DEFAULTS.theme,
      enhancePrompt: SETTING_DEFAULTS.enhancePrompt,
      language: SETTING_DEFAULTS.language,
      videoMode: SETTING_DEFAULTS.videoMode,
    });
  });
});

describe('settings setters', () => {
  it('write the JSON value first, then change the field', () => {
    const storage = memoryStorage();
    const store = createSettingsStore(() => storage);
    store.getState().setTheme('light');
    store.getState().setEnhancePrompt(false);
    expect(storage.getItem('pelmar.theme')).toBe('"light"');
    expect(storage.getItem('pelmar.enhancePrompt')).toBe('false');
    expect(store.getState().theme).toBe('light');
    expect(createSettingsStore(() => storage).getState().enhancePrompt).toBe(false);
  });

  it('stop with the error and leave the field when storage refuses the write', () => {
    const store = createSettingsStore(() => throwingStorage());
    expect(() => store.getState().setLanguage('de')).toThrow();
    expect(store.getState().language).toBe('en');
  });
});
