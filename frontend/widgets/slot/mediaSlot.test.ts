import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { OutputRecord } from '../../shell/api/types';
import { useQueueStore } from '../../shell/stores';
import { pickIntoSlot, uploadIntoSlot, type MediaSlotConfig, type SlotPorts } from './mediaSlot';
import { useMediaSlot } from './useMediaSlot';

const file = new File(['x'], 'clip.mp4', { type: 'video/mp4' });
const item: OutputRecord = { filename: 'vid_a.mp4', type: 'video' };

function recorder() {
  const log: string[] = [];
  const ports: SlotPorts<string> = {
    put: (v) => log.push(`put ${v}`),
    setUploading: (on) => log.push(on ? 'busy' : 'idle'),
    notify: (message, kind) => log.push(`${kind} ${message}`),
  };
  return { log, ports };
}

const config = (over: Partial<MediaSlotConfig<string>>): MediaSlotConfig<string> => ({
  media: 'video',
  fromFile: async () => 'uploaded',
  fromOutput: (o) => o.filename,
  ...over,
});

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

describe('filling a slot', () => {
  it.each([
    ['an upload with its toast', config({ uploadedToast: 'Video uploaded' }), ['busy', 'put uploaded', 'success Video uploaded', 'idle']],
    ['an upload without a toast', config({}), ['busy', 'put uploaded', 'idle']],
    // A failed upload keeps the old value and never leaves the slot busy.
    [
      'a failed upload',
      config({ uploadedToast: 'Video uploaded', fromFile: () => Promise.reject(new TypeError('Failed to fetch')) }),
      ['busy', 'error Backend unreachable — is the server running?', 'idle'],
    ],
  ])('%s', async (_name, s, expected) => {
    const { log, ports } = recorder();
    await uploadIntoSlot(s, file, ports);
    expect(log).toEqual(expected);
    // Failures are logged under the upload's context.
    for (const call of consoleError.mock.calls) expect(call[0]).toBe('[Upload]');
  });

  it.each([
    ['a gallery pick', config({}), ['put vid_a.mp4']],
    ['a pick that yields nothing', config({ fromOutput: async () => null }), []],
    [
      'a pick that fails',
      config({ fromOutput: () => Promise.reject(new Error('Request timed out')) }),
      ['error Operation timed out — try again'],
    ],
  ])('%s', async (_name, s, expected) => {
    const { log, ports } = recorder();
    await pickIntoSlot(s, item, ports);
    expect(log).toEqual(expected);
  });
});

describe('useMediaSlot', () => {
  it('keeps its value in the bound store when given one, and clears it there', async () => {
    const set = vi.fn();
    const { result } = renderHook(() => useMediaSlot(config({}), { value: 'kept', set }));
    expect(result.current.value).toBe('kept');
    await act(() => result.current.pick(item));
    act(() => result.current.clear());
    expect(set.mock.calls).toEqual([['vid_a.mp4'], [null]]);
  });

  it.each([
    ['reloads the outputs', undefined, 1],
    ['leaves the outputs as they are', false, 0],
  ])('opening the gallery %s (refreshOnOpen %s)', (_name, refreshOnOpen, reloads) => {
    const refreshOutputs = vi.fn(async () => undefined);
    useQueueStore.setState({ refreshOutputs });
    const { result } = renderHook(() => useMediaSlot(config({ refreshOnOpen })));
    act(() => result.current.openPicker());
    expect(result.current.pickerOpen).toBe(true);
    expect(refreshOutputs).toHaveBeenCalledTimes(reloads);
  });
});
