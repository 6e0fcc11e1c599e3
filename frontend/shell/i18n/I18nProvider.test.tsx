import { act, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { useSettingsStore } from '../stores/settingsStore';
import { useI18n } from './context';
import { I18nProvider } from './I18nProvider';
import type { TranslationTable } from './translate';

type Loader = () => Promise<{ default?: TranslationTable }>;

function deferred() {
  let resolve!: (table: TranslationTable) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<{ default: TranslationTable }>((ok, fail) => {
    resolve = (table) => ok({ default: table });
    reject = fail;
  });
  return { promise, resolve, reject };
}

function Probe() {
  const { t, locale } = useI18n();
  return (
    <span data-testid="probe">
      {locale}|{t('imagine.cameraAngle')}
    </span>
  );
}

const text = () => screen.getByTestId('probe').textContent;

beforeEach(() => {
  useSettingsStore.setState({ language: 'en' });
});

describe('I18nProvider', () => {
  it('shows keys until the table arrives, then the table', async () => {
    const fr = deferred();
    useSettingsStore.setState({ language: 'fr' });
    const loaders: Record<string, Loader> = { en: async () => ({ default: {} }), fr: () => fr.promise };
    render(
      <I18nProvider loaders={loaders}>
        <Probe />
      </I18nProvider>,
    );
    expect(text()).toBe('fr|imagine.cameraAngle');
    await act(async () => fr.resolve({ 'imagine.cameraAngle': 'Angle de caméra' }));
    expect(text()).toBe('fr|Angle de caméra');
  });

  it('uses English for a language without a table, keeping the locale', async () => {
    useSettingsStore.setState({ language: 'xx' });
    const loaders: Record<string, Loader> = { en: async () => ({ default: { 'imagine.cameraAngle': 'Camera Angle' } }) };
    render(
      <I18nProvider loaders={loaders}>
        <Probe />
      </I18nProvider>,
    );
    expect(await screen.findByText('xx|Camera Angle')).toBeInTheDocument();
  });

  it('uses English when a table fails to load', async () => {
    useSettingsStore.setState({ language: 'de' });
    const loaders: Record<string, Loader> = {
      en: async () => ({ default: { 'imagine.cameraAngle': 'Camera Angle' } }),
      de: async () => Promise.reject(new Error('chunk missing')),
    };
    render(
      <I18nProvider loaders={loaders}>
        <Probe />
      </I18nProvider>,
    );
    expect(await screen.findByText('de|Camera Angle')).toBeInTheDocument();
  });

  it('keeps the old table during a switch and ignores a late answer for an older choice', async () => {
    const de = deferred();
    const fr = deferred();
    const loaders: Record<string, Loader> = {
      en: async () => ({ default: { 'imagine.cameraAngle': 'Camera Angle' } }),
      de: () => de.promise,
      fr: () => fr.promise,
    };
    render(
      <I18nProvider loaders={loaders}>
        <Probe />
      </I18nProvider>,
    );
    await screen.findByText('en|Camera Angle');
    act(() => useSettingsStore.setState({ language: 'de' }));
    expect(text()).toBe('de|Camera Angle');
    act(() => useSettingsStore.setState({ language: 'fr' }));
    await act(async () => fr.resolve({ 'imagine.cameraAngle': 'Angle de caméra' }));
    await act(async () => de.resolve({ 'imagine.cameraAngle': 'Kamerawinkel' }));
    expect(text()).toBe('fr|Angle de caméra');
  });

  it('outside a provider gives keys back in English', () => {
    render(<Probe />);
    expect(text()).toBe('en|imagine.cameraAngle');
  });

  it('loads the real tables through the built-in loaders', async () => {
    useSettingsStore.setState({ language: 'fr' });
    render(
      <I18nProvider>
        <Probe />
      </I18nProvider>,
    );
    expect(await screen.findByText('fr|Angle de caméra')).toBeInTheDocument();
  });
});
