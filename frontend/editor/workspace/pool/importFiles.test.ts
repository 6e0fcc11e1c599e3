import { afterEach, describe, expect, it } from 'vitest';
import { registerToastReceiver, type ToastType } from '../../../shell/feedback/toast';
import { installFakeServer } from '../../../test/fakeServer';
import { importFiles } from './importFiles';
import { pngFile } from '../../../test/pictureFiles';

const BASE = '/api/fiskarel';
const item = { path: '/d/uploads/up_1.mp4', name: 'clip.mp4', type: 'video', duration: 1, width: 16, height: 16 };

let stop = () => undefined as void;
afterEach(() => stop());

async function importWith(answer: { status?: number; json: unknown }) {
  const toasts: [string, ToastType][] = [];
  stop = registerToastReceiver((message, type) => toasts.push([message, type]));
  const server = installFakeServer({ [`POST ${BASE}/import-media`]: answer, [`GET ${BASE}/media`]: { json: { media: [item] } } });
  await importFiles([new File(['v'], 'clip.mp4'), new File(['t'], 'notes.txt')]);
  return { toasts, server };
}

describe('importing several files into the editor', () => {
  it('keeps the media and names each skipped file with its reason', async () => {
    const { toasts, server } = await importWith({
      json: { media: [item], skipped: [{ name: 'notes.txt', reason: 'not media this server reads' }] },
    });
    expect(toasts).toEqual([['Skipped notes.txt (not media this server reads)', 'warning']]);
    expect(server.sent('POST', `${BASE}/import-media`)[0].form?.getAll('files')).toHaveLength(2);
    expect(server.sent('GET', `${BASE}/media`)).toHaveLength(1);
  });

  it('a file that claims to be a picture and is not stays here, named with the skipped ones', async () => {
    const toasts: [string, ToastType][] = [];
    stop = registerToastReceiver((message, type) => toasts.push([message, type]));
    const server = installFakeServer({
      [`POST ${BASE}/import-media`]: { json: { media: [item], skipped: [] } },
      [`GET ${BASE}/media`]: { json: { media: [item] } },
    });
    await importFiles([new File(['v'], 'clip.mp4'), new File(['t'], 'notes.png', { type: 'image/png' }), pngFile('still.png')]);
    expect(toasts).toEqual([['Skipped notes.png (is not a picture the studio reads: PNG, JPEG, GIF or WebP)', 'warning']]);
    const sent = server.sent('POST', `${BASE}/import-media`)[0].form?.getAll('files') as File[];
    expect(sent.map((f) => f.name)).toEqual(['clip.mp4', 'still.png']);
  });

  it('says nothing when every file was kept', async () => {
    const { toasts } = await importWith({ json: { media: [item], skipped: [] } });
    expect(toasts).toEqual([]);
  });

  it('a refusal is said, and the list is still refreshed', async () => {
    const { toasts, server } = await importWith({ status: 400, json: { detail: 'notes.txt is not media this server reads' } });
    expect(toasts.map(([, type]) => type)).toEqual(['error']);
    expect(server.sent('GET', `${BASE}/media`)).toHaveLength(1);
  });
});
