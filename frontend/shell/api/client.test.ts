import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer, jsonResponse, type SentRequest } from '../../test/fakeServer';
import * as client from './client';
import { API_BASE, CLIENT_HEADERS } from './config';

afterEach(() => vi.unstubAllGlobals());

const file = new Blob(['x'], { type: 'image/png' });
const JSON_TYPE = { 'content-type': 'application/json' };
// Every call carries the client's header, whatever else it sends.
const OWN = Object.fromEntries(Object.entries(CLIENT_HEADERS).map(([name, value]) => [name.toLowerCase(), value]));

// Bodies here carry only the fields a row looks at; the rest is the callers' business.
const partial = (body: object) => body as never;

type Row = [
  name: string,
  call: () => Promise<unknown> | void,
  method: string,
  path: string,
  body?: unknown,
  headers?: Record<string, string>,
];

// The contract with the server: what each function sends. `body` is the parsed JSON, or
// the multipart field names, or undefined for no body at all.
const CONTRACT: Row[] = [
  ['fetchStyles', () => client.fetchStyles(), 'GET', '/styles'],
  ['fetchStyles(model)', () => client.fetchStyles('klein 9b'), 'GET', '/styles?model=klein%209b'],
  ['fetchImageModels', () => client.fetchImageModels(), 'GET', '/image-models'],
  ['fetchAspectRatios', () => client.fetchAspectRatios(), 'GET', '/aspect-ratios'],
  ['fetchQueue', () => client.fetchQueue(), 'GET', '/queue'],
  ['fetchOutputs', () => client.fetchOutputs(), 'GET', '/outputs'],
  [
    'queueImage',
    () => client.queueImage({ prompt: 'p', style: 's', aspect_ratio: '9:16', model: 'z-image', enhance: true, language: 'en' }),
    'POST',
    '/queue/image',
    { prompt: 'p', style: 's', aspect_ratio: '9:16', model: 'z-image', enhance: true, language: 'en' },
    JSON_TYPE,
  ],
  [
    'queueVideo',
    () =>
      client.queueVideo({
        source_image_id: '',
        video_prompt: 'v',
        enhance: false,
        duration: 5,
        fps: 24,
        video_mode: 'fast',
        seed: undefined,
      }),
    'POST',
    '/queue/video',
    { source_image_id: '', video_prompt: 'v', enhance: false, duration: 5, fps: 24, video_mode: 'fast' },
    JSON_TYPE,
  ],
  ['cancelQueueItem inserts the id raw', () => client.cancelQueueItem('a/b'), 'DELETE', '/queue/a/b'],
  ['deleteOutput encodes the name', () => client.deleteOutput('my file.png'), 'DELETE', '/outputs/my%20file.png'],
  ['fetchVideoInfo', () => client.fetchVideoInfo('/tmp/a b.mp4'), 'GET', '/video-info?path=%2Ftmp%2Fa%20b.mp4'],
  ['uploadImage', () => client.uploadImage(file), 'POST', '/upload/image', ['file']],
  ['uploadVideo', () => client.uploadVideo(file), 'POST', '/upload/video', ['file']],
  ['uploadAudio', () => client.uploadAudio(file), 'POST', '/upload/audio', ['file']],
  ['fetchGpuStatus', () => client.fetchGpuStatus(), 'GET', '/gpu-status'],
  ['recordsLostShown sends no body', () => client.recordsLostShown(), 'POST', '/app-status/records-lost/shown', undefined, {}],
  ['fetchDependencyChecks', () => client.fetchDependencyChecks(), 'GET', '/system/check-deps'],
  ['flushVram sends no body and no content type', () => client.flushVram(), 'POST', '/vram/flush', undefined, {}],
  ['fetchOutputDir', () => client.fetchOutputDir(), 'GET', '/settings'],
  ['saveOutputDir', () => client.saveOutputDir('/data/out'), 'POST', '/settings', { output_dir: '/data/out' }, JSON_TYPE],
  ['pickOutputFolder', () => client.pickOutputFolder(), 'GET', '/settings/pick-folder'],
  ['fetchModelStatus', () => client.fetchModelStatus(), 'GET', '/models/status'],
  ['downloadModel', () => client.downloadModel('ltx'), 'POST', '/models/download', { key: 'ltx' }, JSON_TYPE],
  ['fetchVeluntPresets', () => client.fetchVeluntPresets(), 'GET', '/velunt/presets'],
  [
    'queueVelunt',
    () => client.queueVelunt(partial({ video_path: 'v', control_type: 'canny' })),
    'POST',
    '/velunt/queue',
    { video_path: 'v', control_type: 'canny' },
    JSON_TYPE,
  ],
  [
    'queueLofteEdit',
    () => client.queueLofteEdit({ video_path: 'v', prompt: 'p' }),
    'POST',
    '/lofte-edit/queue',
    { video_path: 'v', prompt: 'p' },
    JSON_TYPE,
  ],
  ['loadBrisquelImage', () => client.loadBrisquelImage('a.png'), 'POST', '/brisquel/load', { filename: 'a.png' }, JSON_TYPE],
  ['uploadBrisquelImage', () => client.uploadBrisquelImage(file), 'POST', '/brisquel/upload', ['file']],
  [
    'postBrisquelEdit',
    () => client.postBrisquelEdit(partial({ image_b64: 'AA' })),
    'POST',
    '/brisquel/edit',
    { image_b64: 'AA' },
    JSON_TYPE,
  ],
  ['fetchRestyleStyles', () => client.fetchRestyleStyles(), 'GET', '/brisquel/restyle-styles'],
  ['fetchLutList', () => client.fetchLutList(), 'GET', '/brisquel/luts'],
  [
    'postBrisquelRestyle',
    () => client.postBrisquelRestyle(partial({ style_key: 'k' })),
    'POST',
    '/brisquel/restyle',
    { style_key: 'k' },
    JSON_TYPE,
  ],
  [
    'postBrisquelSave',
    () => client.postBrisquelSave(partial({ image_b64: 'AA' })),
    'POST',
    '/brisquel/save',
    { image_b64: 'AA' },
    JSON_TYPE,
  ],
  [
    'postBrisquelUpscale',
    () => client.postBrisquelUpscale(partial({ target: '4K' })),
    'POST',
    '/brisquel/upscale',
    { target: '4K' },
    JSON_TYPE,
  ],
  [
    'postBrisquelEnhance',
    () => client.postBrisquelEnhance(partial({ strength: 5 })),
    'POST',
    '/brisquel/enhance',
    { strength: 5 },
    JSON_TYPE,
  ],
  [
    'postBrisquelReframe',
    () => client.postBrisquelReframe(partial({ target_ar: '1:1' })),
    'POST',
    '/brisquel/reframe',
    { target_ar: '1:1' },
    JSON_TYPE,
  ],
  [
    'postBrisquelZoomOut',
    () => client.postBrisquelZoomOut(partial({ direction: 'up' })),
    'POST',
    '/brisquel/zoom-out',
    { direction: 'up' },
    JSON_TYPE,
  ],
  [
    'postBrisquelZoomScale',
    () => client.postBrisquelZoomScale(partial({ factor: 2.5 })),
    'POST',
    '/brisquel/zoom-scale',
    { factor: 2.5 },
    JSON_TYPE,
  ],
  [
    'postBrisquelMultiRef',
    () => client.postBrisquelMultiRef(partial({ image_b64: null })),
    'POST',
    '/brisquel/multi-ref',
    { image_b64: null },
    JSON_TYPE,
  ],
  [
    'postSmartSelect',
    () => client.postSmartSelect(partial({ points: [[1, 2]] })),
    'POST',
    '/brisquel/smart-select',
    { points: [[1, 2]] },
    JSON_TYPE,
  ],
  ['postRemoveBackground', () => client.postRemoveBackground('AA'), 'POST', '/brisquel/remove-bg', { image: 'AA' }, JSON_TYPE],
  ['postDetectFaces', () => client.postDetectFaces('AA'), 'POST', '/brisquel/detect-faces', { image: 'AA' }, JSON_TYPE],
  ['postFaceSwap', () => client.postFaceSwap(partial({ swap_all: true })), 'POST', '/brisquel/face-swap', { swap_all: true }, JSON_TYPE],
  [
    'postFaceSwapVideo',
    () => client.postFaceSwapVideo(partial({ video_path: 'v' })),
    'POST',
    '/brisquel/face-swap/video',
    { video_path: 'v' },
    JSON_TYPE,
  ],
  ['unloadBrisquel', () => client.unloadBrisquel(), 'POST', '/brisquel/unload', {}, JSON_TYPE],
  ['unloadSmartSelect', () => client.unloadSmartSelect(), 'POST', '/brisquel/smart-select/unload', {}, JSON_TYPE],
  ['fetchMusicGenres', () => client.fetchMusicGenres(), 'GET', '/harnoval/music/genres'],
  ['fetchMusicLanguages', () => client.fetchMusicLanguages(), 'GET', '/harnoval/music/languages'],
  ['fetchSoundModels', () => client.fetchSoundModels(), 'GET', '/harnoval/models'],
  ['fetchVoiceSpeakers', () => client.fetchVoiceSpeakers(), 'GET', '/harnoval/voice/speakers'],
  ['generateMusic', () => client.generateMusic(partial({ prompt: 'p' })), 'POST', '/harnoval/music/generate', { prompt: 'p' }, JSON_TYPE],
  [
    'generateFoley',
    () => client.generateFoley(partial({ video_path: 'v' })),
    'POST',
    '/harnoval/foley/generate',
    { video_path: 'v' },
    JSON_TYPE,
  ],
  ['generateVoice', () => client.generateVoice(partial({ text: 't' })), 'POST', '/harnoval/voice/generate', { text: 't' }, JSON_TYPE],
  ['uploadSoundAudio', () => client.uploadSoundAudio(file), 'POST', '/harnoval/upload-audio', ['file']],
  [
    'uploadVoiceReference without transcript',
    () => client.uploadVoiceReference(file, ''),
    'POST',
    '/harnoval/voice/upload-reference',
    ['file'],
  ],
  [
    'uploadVoiceReference with transcript',
    () => client.uploadVoiceReference(file, 'hello'),
    'POST',
    '/harnoval/voice/upload-reference',
    ['file', 'transcript'],
  ],
  [
    'saveVoice',
    () => client.saveVoice(partial({ name: 'n', type: 'design' })),
    'POST',
    '/harnoval/voice/save',
    { name: 'n', type: 'design' },
    JSON_TYPE,
  ],
  ['renameVoice', () => client.renameVoice('a b', 'N'), 'PATCH', '/harnoval/voice/saved/a%20b', { name: 'N' }, JSON_TYPE],
  ['deleteVoice', () => client.deleteVoice('a b'), 'DELETE', '/harnoval/voice/saved/a%20b'],
  ['unloadHarnoval', () => client.unloadHarnoval(), 'POST', '/harnoval/unload', {}, JSON_TYPE],
  [
    'queueVideoEnhance',
    () => client.queueVideoEnhance({ source_video_id: 'v', strength: 5 }),
    'POST',
    '/queue/video-enhance',
    { source_video_id: 'v', strength: 5 },
    JSON_TYPE,
  ],
  [
    'queueVideoUpscale',
    () => client.queueVideoUpscale(partial({ source_video_id: 'v' })),
    'POST',
    '/queue/video-upscale',
    { source_video_id: 'v' },
    JSON_TYPE,
  ],
  [
    'queueVideoInterp',
    () => client.queueVideoInterp({ source_video_id: 'v' }),
    'POST',
    '/queue/video-interp',
    { source_video_id: 'v' },
    JSON_TYPE,
  ],
  ['unloadQuimbel', () => client.unloadQuimbel(), 'POST', '/quimbel/unload', {}, JSON_TYPE],
  ['unloadRtxSr', () => client.unloadRtxSr(), 'POST', '/rtx-sr/unload', {}, JSON_TYPE],
  ['unloadRife', () => client.unloadRife(), 'POST', '/rife/unload', {}, JSON_TYPE],
  [
    'searchCivitai keeps the parameter order',
    () => client.searchCivitai('a b'),
    'GET',
    '/civitai/search?q=a+b&cursor=&sort=Most+Downloaded&nsfw=false',
  ],
  [
    'searchCivitai with every argument',
    () => client.searchCivitai('x', 'c1', 'Newest', true),
    'GET',
    '/civitai/search?q=x&cursor=c1&sort=Newest&nsfw=true',
  ],
  [
    'downloadCivitaiStyle fills the optional lists',
    () => client.downloadCivitaiStyle({ download_url: 'u', name: 'n' }),
    'POST',
    '/civitai/download',
    { download_url: 'u', name: 'n', sample_images: [], description: '' },
    JSON_TYPE,
  ],
  ['fetchInstalledStyles', () => client.fetchInstalledStyles(), 'GET', '/civitai/installed'],
  ['removeInstalledStyle', () => client.removeInstalledStyle('custom_a b'), 'DELETE', '/civitai/installed/custom_a%20b'],
  [
    'renameInstalledStyle',
    () => client.renameInstalledStyle('custom_a', 'B'),
    'PATCH',
    '/civitai/installed/custom_a/name',
    { name: 'B' },
    JSON_TYPE,
  ],
  [
    'setInstalledStyleStrength',
    () => client.setInstalledStyleStrength('custom_a', 0.5),
    'PATCH',
    '/civitai/installed/custom_a/strength',
    { strength: 0.5 },
    JSON_TYPE,
  ],
  ['setStyleStrength', () => client.setStyleStrength('k/1', 1), 'PATCH', '/styles/k%2F1/strength', { strength: 1 }, JSON_TYPE],
  ['fetchCivitaiToken', () => client.fetchCivitaiToken(), 'GET', '/civitai/token'],
  ['saveCivitaiToken', () => client.saveCivitaiToken(''), 'POST', '/civitai/token', { token: '' }, JSON_TYPE],
];

function bodyOf(request: SentRequest): unknown {
  return request.form ? [...request.form.keys()] : request.body;
}

describe('BackendClient contract', () => {
  it.each(CONTRACT)('%s', async (_name, call, method, path, body, headers = {}) => {
    const { requests } = installFakeServer({}, () => jsonResponse({}));
    await call();
    await vi.waitFor(() => expect(requests).toHaveLength(1));
    const [request] = requests;
    expect(request.method).toBe(method);
    expect(request.url).toBe(API_BASE + path);
    expect(bodyOf(request)).toEqual(body);
    // Only JSON bodies carry a content type; the browser writes the multipart one itself.
    expect(request.headers).toEqual({ ...OWN, ...headers });
  });

  it('names every exported request function in the contract', () => {
    const covered = new Set(CONTRACT.map(([name]) => name.split(/[ (]/)[0]));
    const exported = Object.keys(client).filter((name) => name !== 'outputUrl');
    expect(exported.filter((name) => !covered.has(name))).toEqual([]);
  });
});

describe('answers', () => {
  it.each([
    [
      'fetchQueue returns the items list',
      () => client.fetchQueue(),
      { items: [{ id: '1', mode: 'image', status: 'pending' }] },
      [{ id: '1', mode: 'image', status: 'pending' }],
    ],
    [
      'fetchQueue leaves out items of the wrong shape',
      () => client.fetchQueue(),
      {
        items: [
          { id: '1', mode: 'image', status: 'pending', prompt: 7 },
          null,
          { id: '2', mode: 'video', status: 'complete', prompt: null },
        ],
      },
      [{ id: '2', mode: 'video', status: 'complete', prompt: null }],
    ],
    ['fetchQueue without a list gives an empty one', () => client.fetchQueue(), {}, []],
    [
      'fetchOutputs leaves out records of the wrong shape',
      () => client.fetchOutputs(),
      {
        outputs: [
          { filename: 'a.png', type: 'image' },
          { type: 'image' },
          { filename: 'b.png', type: 'image', character_ids: 'c1' },
          'c.png',
        ],
      },
      [{ filename: 'a.png', type: 'image' }],
    ],
    [
      'fetchOutputs returns the outputs list',
      () => client.fetchOutputs(),
      { outputs: [{ filename: 'a', type: 'image' }] },
      [{ filename: 'a', type: 'image' }],
    ],
    ['fetchStyles without categories gives an empty list', () => client.fetchStyles(), { styles: [] }, { styles: [], categories: [] }],
    ['fetchOutputDir returns the folder', () => client.fetchOutputDir(), { output_dir: '/o' }, '/o'],
    ['fetchRestyleStyles returns the bare list', () => client.fetchRestyleStyles(), [{ key: 'k' }], [{ key: 'k' }]],
    ['fetchLutList returns the tables', () => client.fetchLutList(), { luts: [{ key: 'k', label: 'K' }] }, [{ key: 'k', label: 'K' }]],
  ])('%s', async (_name, call, answer, expected) => {
    installFakeServer({}, () => jsonResponse(answer));
    expect(await call()).toEqual(expected);
  });

  it('rejects with the error rule text', async () => {
    installFakeServer({}, () => jsonResponse({ detail: 'No such job' }, 404));
    await expect(client.cancelQueueItem('x')).rejects.toThrow('No such job');
  });

  it('a failing unload does not reach the caller', async () => {
    installFakeServer({}, () => Promise.reject(new TypeError('Failed to fetch')));
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    expect(client.unloadHarnoval()).toBeUndefined();
    await new Promise((resolve) => setTimeout(resolve, 10));
    process.off('unhandledRejection', unhandled);
    expect(unhandled).not.toHaveBeenCalled();
  });

  it('outputUrl inserts the name unencoded', () => {
    expect(client.outputUrl('a b.png')).toBe(`${API_BASE}/outputs/a b.png`);
  });
});
