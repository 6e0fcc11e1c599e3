import { create } from 'zustand';
import { localStore, readJson, type StorageSource } from './storage';
import { registerStoreReset } from './storeReset';

export type ThemeSetting = 'dark' | 'light' | 'system';
export type LanguageCode = 'en' | 'it' | 'es' | 'fr' | 'de';

export interface UserSettings {
  theme: ThemeSetting;
  enhancePrompt: boolean;
  defaultStyle: string;
  defaultAspectRatio: string;
  reduceMotion: boolean;
  showNsfw: boolean;
  imageModel: string;
  videoMode: string;
  /** One of the LanguageCode values as a rule; an unknown code is kept and shows English. */
  language: string;
}

export const SETTING_DEFAULTS: UserSettings = {
  theme: 'dark',
  enhancePrompt: true,
  defaultStyle: 'default',
  defaultAspectRatio: '9:16',
  reduceMotion: false,
  showNsfw: false,
  imageModel: 'z-image',
  videoMode: 'fast',
  language: 'en',
};

const THEMES: readonly string[] = ['dark', 'light', 'system'];

export const settingKey = (name: keyof UserSettings) => `pelmar.${name}`;

type Setters = {
  [K in keyof UserSettings as `set${Capitalize<K & string>}`]: (value: UserSettings[K]) => void;
};

export type SettingsState = UserSettings & Setters;

/** A stored value of the wrong type (or an unknown theme) reads as the default. */
function restore<K extends keyof UserSettings>(source: StorageSource, name: K): UserSettings[K] {
  const fallback = SETTING_DEFAULTS[name];
  const stored = readJson(source, settingKey(name));
  if (typeof stored !== typeof fallback) return fallback;
  if (name === 'theme' && !THEMES.includes(stored as string)) return fallback;
  return stored as UserSettings[K];
}

export function createSettingsStore(source: StorageSource = localStore) {
  const names = Object.keys(SETTING_DEFAULTS) as (keyof UserSettings)[];
  return create<SettingsState>()((set) => {
    const state: Record<string, unknown> = {};
    for (const name of names) {
      state[name] = restore(source, name);
      const setter = `set${name[0].toUpperCase()}${name.slice(1)}`;
      state[setter] = (value: unknown) => {
        // Written first and unguarded: a refused write leaves the setting as it was.
        const storage = source();
        if (!storage) throw new Error('Local storage is not available');
        storage.setItem(settingKey(name), JSON.stringify(value));
        set({ [name]: value } as Partial<SettingsState>);
      };
    }
    return state as unknown as SettingsState;
  });
}

export const useSettingsStore = registerStoreReset(createSettingsStore());
