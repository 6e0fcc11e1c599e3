import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { outputUrl } from '../shell/api/client';
import { registerToastReceiver } from '../shell/feedback/toast';
import { CLIENT_HEADERS, ORBEK_API_BASE } from '../shell/api/config';
import { createCharacterFromImage } from '../characters';
import { saveOutputAsCharacter } from './saveCharacter';

let toasts: [string, string][] = [];
let unregister = () => {};
beforeEach(() => {
  toasts = [];
  unregister = registerToastReceiver((message, type) => toasts.push([type, message]));
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  unregister();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);
// The page's own Blob, which its FileReader reads (the runtime's Response makes another kind).
const answer = (status = 200) => ({ ok: status < 300, status, blob: async () => new Blob([png], { type: 'image/png' }) });

describe('Save as Character', () => {
  it('sends the picture as Base64 without its data-URL prefix, no name, and the chosen angle', async () => {
    const fetchMock = vi.fn(async () => answer());
    vi.stubGlobal('fetch', fetchMock);
    const create = vi.fn(async () => ({}));
    await saveOutputAsCharacter('shot.png', 3, create);
    expect(fetchMock).toHaveBeenCalledWith(outputUrl('shot.png'), { headers: CLIENT_HEADERS });
    expect(create).toHaveBeenCalledWith(Buffer.from(png).toString('base64'), undefined, 3);
    expect(toasts).toEqual([['success', 'Character draft saved']]);
  });

  it.each([
    ['the picture is missing', () => answer(404), async () => ({})],
    ['the server refuses', () => answer(), async () => Promise.reject(new Error('Request failed (500)'))],
  ])('reports one failure when %s', async (_name, answer, create) => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => answer()),
    );
    const spy = vi.fn(create);
    await saveOutputAsCharacter('shot.png', 1, spy);
    expect(toasts).toEqual([['error', 'Failed to save character']]);
  });

  it('does not call the server when the picture cannot be fetched', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => answer(404)),
    );
    const create = vi.fn(async () => ({}));
    await saveOutputAsCharacter('gone.png', 1, create);
    expect(create).not.toHaveBeenCalled();
  });
});

describe('the storyboard call behind it', () => {
  it('posts only the picture and the shot number when no name is given', async () => {
    const fetchMock = vi.fn(async () => new Response('{}', { status: 200, headers: { 'Content-Type': 'application/json' } }));
    vi.stubGlobal('fetch', fetchMock);
    await createCharacterFromImage('QUJD', undefined, 5);
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(`${ORBEK_API_BASE}/characters/from-image`);
    expect(init.method).toBe('POST');
    expect(JSON.parse(String(init.body))).toEqual({ image: 'QUJD', shot_number: 5 });
  });
});
