import { describe, expect, it } from 'vitest';
import { installFakeServer } from '../test/fakeServer';
import * as client from './editorClient';
import { buildRenderManifest, defaultDuckingSettings } from './model';

const BASE = '/api/fiskarel';
const manifest = buildRenderManifest({ tracks: [], clips: [], duckingSettings: { ...defaultDuckingSettings } });
const document = { tracks: [], clips: [], assets: [], subtitles: [] } as never;

describe('editor client', () => {
  // call, method, path, body sent (undefined: none at all)
  it.each([
    ['list projects', () => client.listEditorProjects(), 'GET', '/projects', undefined],
    ['create', () => client.createEditorProject('Film'), 'POST', '/projects', { name: 'Film', data: null }],
    ['open, id encoded', () => client.getEditorProject('a b/c'), 'GET', '/projects/a%20b%2Fc', undefined],
    ['rename sends no document', () => client.updateEditorProject('p1', 'New'), 'PUT', '/projects/p1', { name: 'New' }],
    ['save sends no name', () => client.updateEditorProject('p1', undefined, document), 'PUT', '/projects/p1', { data: document }],
    ['delete', () => client.deleteEditorProject('p#1'), 'DELETE', '/projects/p%231', undefined],
    ['list media', () => client.listEditorMedia(), 'GET', '/media', undefined],
    ['import', () => client.importEditorMedia('/srv/a.mp4'), 'POST', '/import', { path: '/srv/a.mp4' }],
    ['export without a name', () => client.startEditorExport(manifest), 'POST', '/export', { manifest }],
    ['export to a name', () => client.startEditorExport(manifest, 'f.mp4'), 'POST', '/export', { manifest, output_path: 'f.mp4' }],
    ['export status', () => client.getEditorExportStatus('job/1'), 'GET', '/export/job%2F1', undefined],
    ['cancel, without a body', () => client.cancelEditorExport('j1'), 'POST', '/export/j1/cancel', undefined],
  ])('%s: %s %s', async (_name, call, method, path, body) => {
    const server = installFakeServer({}, { json: { projects: [], media: [] } });
    await call();
    const [sent] = server.all();
    expect(sent.url).toBe(`http://localhost:8000${BASE}${path}`);
    expect(sent.method).toBe(method);
    expect(sent.body).toEqual(body);
  });

  it("answers the lists and raises the server's detail", async () => {
    const server = installFakeServer({
      [`GET ${BASE}/projects`]: { json: { projects: [{ id: 'p1', name: 'A', updated_at: '', data: null }] } },
      [`GET ${BASE}/media`]: { json: { media: [{ path: '/x.mp4', name: 'x.mp4', type: 'video', duration: 2, width: 1, height: 1 }] } },
      [`POST ${BASE}/export`]: { status: 400, json: { detail: 'output_path must be a plain file name, without folders' } },
    });
    expect((await client.listEditorProjects()).map((p) => p.id)).toEqual(['p1']);
    expect((await client.listEditorMedia()).map((m) => m.name)).toEqual(['x.mp4']);
    await expect(client.startEditorExport(manifest, '../x.mp4')).rejects.toThrow('output_path must be a plain file name');
    expect(server.all()).toHaveLength(3);
  });
});

describe('localMediaUrl', () => {
  it.each([
    ['C:\\media\\b.mp4', 'b.mp4'],
    ['/srv/out/clip one.mp4', 'clip%20one.mp4'],
    ['/srv/out/take#2 100%.mp4', 'take%232%20100%25.mp4'],
    ['/srv/out/a?b.wav', 'a%3Fb.wav'],
    // No last component: the whole path, as one segment.
    ['/x/dir/', '%2Fx%2Fdir%2F'],
  ])('%s → …/outputs/%s', (path, segment) => {
    expect(client.localMediaUrl(path)).toBe(`http://localhost:8000/api/outputs/${segment}`);
  });
});
