import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useSettingsStore } from '../stores/settingsStore';
import { applyTheme, resolveTheme } from './theme';
import { useTheme } from './useTheme';

function fakeColourScheme(light: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    get matches() {
      return light;
    },
    addEventListener: (_type: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_type: string, listener: () => void) => listeners.delete(listener),
  };
  vi.stubGlobal('matchMedia', () => query);
  return {
    flip(next: boolean) {
      light = next;
      listeners.forEach((listener) => listener());
    },
    listeners,
  };
}

afterEach(() => {
  vi.unstubAllGlobals();
  document.documentElement.removeAttribute('data-theme');
});

const attribute = () => document.documentElement.getAttribute('data-theme');

describe('theme', () => {
  it('resolves and applies', () => {
    fakeColourScheme(true);
    expect([resolveTheme('system'), resolveTheme('dark'), resolveTheme('light')]).toEqual(['light', 'dark', 'light']);
    applyTheme('light');
    expect(attribute()).toBe('light');
    applyTheme('dark');
    expect(attribute()).toBeNull();
  });

  it('"system" follows the operating system live; "dark" stops listening', () => {
    const scheme = fakeColourScheme(false);
    useSettingsStore.setState({ theme: 'system' });
    renderHook(() => useTheme());
    expect(attribute()).toBeNull();
    act(() => scheme.flip(true));
    expect(attribute()).toBe('light');
    act(() => useSettingsStore.setState({ theme: 'dark' }));
    expect(attribute()).toBeNull();
    expect(scheme.listeners.size).toBe(0);
    act(() => scheme.flip(false));
    act(() => scheme.flip(true));
    expect(attribute()).toBeNull();
  });
});
