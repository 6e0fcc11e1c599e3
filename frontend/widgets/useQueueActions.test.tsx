import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useQueueStore, useSettingsStore } from '../shell/stores';
import { installFakeServer } from '../test/fakeServer';
import { useQueueActions } from './useQueueActions';

const item = (id: string) => ({ id, mode: 'image', status: 'pending' });
const imageRequest = { prompt: 'a fox', style: 'default', aspect_ratio: '1:1', model: 'z-image' };

beforeEach(() => {
  localStorage.clear();
  useQueueStore.setState({ items: [] });
  useSettingsStore.getState().setEnhancePrompt(true);
  useSettingsStore.getState().setLanguage('en');
});
afterEach(() => vi.unstubAllGlobals());

describe('useQueueActions', () => {
  it('submitImage: the settings override the caller, also after they change', async () => {
    const net = installFakeServer({ 'POST /api/queue/image': { json: item('j1') } });
    const { result } = renderHook(() => useQueueActions());
    await act(() => result.current.submitImage({ ...imageRequest, enhance: false, language: 'de' }));
    act(() => {
      useSettingsStore.getState().setEnhancePrompt(false);
      useSettingsStore.getState().setLanguage('fr');
    });
    await act(() => result.current.submitImage(imageRequest));
    expect(net.sent('POST', '/api/queue/image').map((r) => r.body)).toEqual([
      { ...imageRequest, enhance: true, language: 'en' },
      { ...imageRequest, enhance: false, language: 'fr' },
    ]);
  });

  it('an item that arrived through the event stream first is not listed twice', async () => {
    installFakeServer({
      'POST /api/queue/image': () => {
        useQueueStore.getState().updateItem({ ...item('j1'), status: 'image_generating' });
        return { json: item('j1') };
      },
    });
    const { result } = renderHook(() => useQueueActions());
    const answered = await act(() => result.current.submitImage(imageRequest));
    expect(answered.id).toBe('j1');
    expect(useQueueStore.getState().items.map((i) => [i.id, i.status])).toEqual([['j1', 'image_generating']]);
  });

  it('submitVideo sends the body unchanged, without undefined fields, and lists the item', async () => {
    const net = installFakeServer({ 'POST /api/queue/video': { json: item('v1') } });
    const { result } = renderHook(() => useQueueActions());
    await act(() =>
      result.current.submitVideo({
        source_image_id: '',
        video_prompt: 'rain',
        enhance: false,
        duration: 5,
        fps: 24,
        video_mode: 'fast',
        seed: undefined,
      }),
    );
    expect(net.all()[0].body).toEqual({
      source_image_id: '',
      video_prompt: 'rain',
      enhance: false,
      duration: 5,
      fps: 24,
      video_mode: 'fast',
    });
    expect(useQueueStore.getState().items.map((i) => i.id)).toEqual(['v1']);
  });

  it.each([
    ['submitVelunt', '/api/velunt/queue'],
    ['submitLofteEdit', '/api/lofte-edit/queue'],
  ] as const)('%s posts to %s and leaves the store to the event stream', async (name, path) => {
    const net = installFakeServer({ [`POST ${path}`]: { json: { id: 'x', status: 'pending' } } });
    const { result } = renderHook(() => useQueueActions());
    await act(() => result.current[name]({ video_path: 'generations/a.mp4', prompt: 'p' } as never));
    expect(net.sent('POST', path)[0].body).toEqual({ video_path: 'generations/a.mp4', prompt: 'p' });
    expect(useQueueStore.getState().items).toEqual([]);
  });

  it('a rejected request adds nothing and passes the server text on', async () => {
    installFakeServer({ 'POST /api/queue/image': { status: 422, json: { detail: 'prompt too long' } } });
    const { result } = renderHook(() => useQueueActions());
    await expect(result.current.submitImage(imageRequest)).rejects.toThrow('prompt too long');
    expect(useQueueStore.getState().items).toEqual([]);
  });
});
