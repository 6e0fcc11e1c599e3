import { describe, expect, it, vi } from 'vitest';
import type { StudioMode } from '../api/types';
import { switchModeFromRail } from './railSwitch';

const fakeUnloads = () => ({
  unloadBrisquel: vi.fn(),
  unloadSmartSelect: vi.fn(),
  unloadHarnoval: vi.fn(),
  unloadQuimbel: vi.fn(),
  unloadRtxSr: vi.fn(),
  unloadRife: vi.fn(),
});

describe('switching modes from the rail', () => {
  it.each<[StudioMode, StudioMode, string[]]>([
    ['quimbel', 'gallery', ['unloadQuimbel', 'unloadRtxSr', 'unloadRife']],
    ['gallery', 'quimbel', []],
    ['brisquel', 'brisquel', []],
    ['brisquel', 'harnoval', ['unloadBrisquel', 'unloadSmartSelect']],
    ['harnoval', 'image', ['unloadHarnoval']],
    ['image', 'video', []],
  ])('%s → %s', (from, to, expected) => {
    const api = fakeUnloads();
    const setMode = vi.fn();
    switchModeFromRail(from, to, setMode, api);
    const sent = Object.entries(api).filter(([, fn]) => fn.mock.calls.length > 0).map(([name]) => name);
    expect(sent).toEqual(expected);
    expect(setMode).toHaveBeenCalledWith(to);
  });
});
