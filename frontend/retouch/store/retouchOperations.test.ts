// The retouch store against the fake server: history rules, loading, every server
// operation's body and landing, and the rules that keep late answers off a new picture.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer, type FakeServer, type Reply } from '../../test/fakeServer';
import { RETOUCH_IMAGE_ORIGIN, createRetouchStore, videoFacesOrigin } from './index';
import { createFakePictureIO } from './fakePictureIO';
import { pngFile } from '../../test/pictureFiles';
import { hasUnsavedEdits } from '../model';

const PNG = (b64: string) => `data:image/png;base64,${b64}`;
/** The picture the store holds for a server answer or a push of this name. */
const PIC = (name: string) => pics.named(name);

let server: FakeServer;
let pics: ReturnType<typeof createFakePictureIO>;
let frames: (() => void)[];

function setup() {
  pics = createFakePictureIO();
  frames = [];
  const neighbours = {
    fetchLutText: vi.fn(async (key: string) => {
      const r = await fetch(`http://localhost:8000/api/brisquel/luts/${key}`);
      if (!r.ok) throw new Error(`Failed to load LUT: ${key}`);
      return r.text();
    }),
    fetchLutList: vi.fn(async () => [
      { key: 'b', label: 'Warm' },
      { key: 'a', label: 'Cool' },
    ]),
    createCharacter: vi.fn(async () => ({})),
    refreshOutputs: vi.fn(),
    writeClipboard: vi.fn(),
  };
  const clock = { request: (cb: () => void) => frames.push(cb), cancel: (id: number) => void (frames[id - 1] = () => {}) };
  const store = createRetouchStore({ io: pics.io, clock, neighbours });
  return { store, s: () => store.getState(), neighbours };
}

/** An answer the test releases when it wants. */
function deferred() {
  let release!: (reply: Reply) => void;
  const answer = new Promise<Reply>((done) => (release = done));
  return { answer: () => answer, release };
}

beforeEach(() => {
  server = installFakeServer();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => vi.unstubAllGlobals());

async function loaded(base64 = 'LOADED') {
  const t = setup();
  pics.answer(base64, { data: new Uint8ClampedArray(4 * 4 * 4).fill(200), width: 4, height: 4 });
  server.route('POST /api/brisquel/load', { json: { image_b64: base64 } });
  await t.s().loadFromFilename('a.png');
  return t;
}

describe('history', () => {
  it('keeps the newest 20 entries, drops undone steps on a push, and undo and redo end the mask', async () => {
    const { s } = await loaded();
    for (let i = 1; i <= 25; i++) s().pushHistory(PIC(`E${i}`));
    expect(s().history).toHaveLength(20);
    expect(s().historyIndex).toBe(19);
    expect(s().history[0]).toBe(PIC('E6'));

    s().setMask(PNG('MASK'), { x: 1, y: 1, w: 5, h: 5 });
    s().undo();
    s().undo();
    expect(s()).toMatchObject({ currentImage: PIC('E23'), maskDataUrl: null, maskBbox: null });
    s().redo();
    expect(s().currentImage).toBe(PIC('E24'));
    s().pushHistory(PIC('NEW'));
    expect(s().history.slice(-2)).toEqual([PIC('E24'), PIC('NEW')]);
    s().redo();
    expect(s().currentImage).toBe(PIC('NEW'));
  });

  it('undo on the first entry does nothing', async () => {
    const { s } = await loaded();
    const before = s().history;
    s().undo();
    expect(s()).toMatchObject({ historyIndex: 0, currentImage: PIC('LOADED') });
    expect(s().history).toBe(before);
  });

  it('a mask whose painted pixels were all restored is no mask', async () => {
    const { s } = await loaded();
    s().setMask(PNG('M'), null);
    expect(s().maskDataUrl).toBeNull();
  });
});

describe('loading', () => {
  it('resets every field but the brush and the fetched lists, and starts the history with the picture', async () => {
    const { s, store } = await loaded();
    store.setState({
      brushSize: 120,
      brushMode: 'restore',
      restyleCategory: 'Anime',
      lutList: [{ key: 'k', label: 'K' }],
      instruction: 'old',
      referenceImages: [PNG('R')],
      toolMode: 'crop',
      brightness: 30,
      optGrain: 5,
      selection: { type: 'rect', x: 0, y: 0, w: 5, h: 5 },
    });
    s().pushHistory(PIC('EDIT'));
    server.route('POST /api/brisquel/load', { json: { image_b64: 'SECOND' } });
    await s().loadFromFilename('b.png');
    expect(s()).toMatchObject({
      brushSize: 120,
      brushMode: 'restore',
      restyleCategory: 'Anime',
      lutList: [{ key: 'k', label: 'K' }],
      instruction: '',
      referenceImages: [],
      toolMode: 'edit',
      brightness: 0,
      optGrain: 0,
      selection: null,
      currentImage: PIC('SECOND'),
      history: [PIC('SECOND')],
      historyIndex: 0,
      sourceFilename: 'b.png',
    });
    expect(server.sent('POST', '/api/brisquel/load').at(-1)!.body).toEqual({ filename: 'b.png' });
  });

  it('a failed load keeps the picture and its history and says why', async () => {
    const { s } = await loaded();
    s().pushHistory(PIC('EDIT'));
    server.route('POST /api/brisquel/load', { status: 404, json: { detail: 'Output not found' } });
    await expect(s().loadFromFilename('gone.png')).rejects.toThrow('Output not found');
    expect(s()).toMatchObject({
      currentImage: PIC('EDIT'),
      history: [PIC('LOADED'), PIC('EDIT')],
      sourceFilename: 'a.png',
      loadingImage: false,
    });
    expect(s().loadError).toBeTruthy();
  });

  it('of two loads, the one asked last wins even when the first answers later', async () => {
    const t = setup();
    const slow = deferred();
    server.route('POST /api/brisquel/load', (r) =>
      (r.body as { filename: string }).filename === 'slow.png' ? slow.answer() : { json: { image_b64: 'FAST' } },
    );
    const first = t.s().loadFromFilename('slow.png');
    await t.s().loadFromFilename('fast.png');
    slow.release({ json: { image_b64: 'SLOW' } });
    await first;
    expect(t.s()).toMatchObject({ currentImage: PIC('FAST'), sourceFilename: 'fast.png' });
  });

  it('uploads send the file and keep no source name', async () => {
    const t = setup();
    server.route('POST /api/brisquel/upload', { json: { image_b64: 'UP' } });
    await t.s().loadFromFile(pngFile('mine.png'));
    expect(server.sent('POST', '/api/brisquel/upload')[0].form?.get('file')).toBeInstanceOf(Blob);
    expect(t.s()).toMatchObject({ currentImage: PIC('UP'), sourceFilename: null });
  });

  it('a file that is not a picture is refused before the upload, naming it, and the picture shown stays', async () => {
    const t = await loaded();
    const shown = t.s().currentImage;
    await expect(t.s().loadFromFile(new File(['just text'], 'notes.png', { type: 'image/png' }))).rejects.toThrow();
    expect(server.sent('POST', '/api/brisquel/upload')).toHaveLength(0);
    expect(t.s()).toMatchObject({
      currentImage: shown,
      sourceFilename: 'a.png',
      loadingImage: false,
      loadError: 'notes.png is not a picture the studio reads: PNG, JPEG, GIF or WebP',
    });
  });
});

describe('edits not saved', () => {
  it('a loaded picture has none; an edit has until it is saved; a tone not applied has; the loaded picture again has none', async () => {
    const t = await loaded();
    expect(hasUnsavedEdits(t.s())).toBe(false);
    const loadedImage = t.s().currentImage!;
    t.s().pushHistory(pics.solid(4, 4, [1, 2, 3, 255]));
    expect(hasUnsavedEdits(t.s())).toBe(true);
    server.route('POST /api/brisquel/save', { json: { filename: 'brisquel_1.png' } });
    await t.s().saveToGallery();
    expect(hasUnsavedEdits(t.s())).toBe(false);
    t.s().setTone('gamma', 40);
    expect(hasUnsavedEdits(t.s())).toBe(true);
    t.s().setTone('gamma', 0);
    t.s().undo();
    expect(t.s().currentImage).toBe(loadedImage);
    expect(hasUnsavedEdits(t.s())).toBe(false);
    t.s().redo();
    expect(hasUnsavedEdits(t.s())).toBe(false);
  });
});

type Run = (s: ReturnType<ReturnType<typeof setup>['s']>) => Promise<unknown>;

describe('server operations', () => {
  const cases: [string, string, Run, Record<string, unknown>, Record<string, unknown>][] = [
    [
      'edit',
      '/brisquel/edit',
      (s) => (s.setInstruction('  a red rose  '), s.submitEdit()),
      { image_b64: 'LOADED', mask_b64: null, instruction: 'a red rose', model: 'quality' },
      { sourceFilename: 'r.png', instruction: '' },
    ],
    [
      'multi-reference',
      '/brisquel/multi-ref',
      (s) => (s.addReference(PNG('REF')), s.setInstruction(' like 2 '), s.submitMultiRef()),
      { image_b64: 'LOADED', reference_b64s: ['REF'], instruction: ' like 2 ', strength: 0.55 },
      { sourceFilename: 'r.png', referenceImages: [PNG('REF')], instruction: '' },
    ],
    [
      'restyle',
      '/brisquel/restyle',
      (s) => s.restyle('ink'),
      { image_b64: 'LOADED', style_key: 'ink', strength: 1 },
      { sourceFilename: 'r.png' },
    ],
    [
      'reframe',
      '/brisquel/reframe',
      (s) => (s.setReframeTargetAr('1:1'), s.setReframeOffset(3, 4), s.setToolMode('reframe'), s.reframe()),
      { target_ar: '1:1', offset_x: 3, offset_y: 4, prompt: '' },
      { toolMode: 'edit', reframeTargetAr: null, reframeOffsetX: 3 },
    ],
    [
      'extend',
      '/brisquel/zoom-out',
      (s) => (s.setZoomOutPrompt('sky'), s.zoomOut('up')),
      { direction: 'up', prompt: 'sky' },
      { sourceFilename: 'r.png' },
    ],
    ['zoom out', '/brisquel/zoom-scale', (s) => s.zoomScale(2.5), { factor: 2.5, prompt: '' }, { sourceFilename: 'r.png' }],
    ['background removal', '/brisquel/remove-bg', (s) => s.removeBackground(), { image: 'LOADED' }, { sourceFilename: 'a.png' }],
  ];

  it.each(cases)('%s sends its body and lands the answer as a new entry', async (_n, path, run, body, after) => {
    const { s } = await loaded();
    server.route(`POST /api${path}`, { json: { result_b64: 'RESULT', filename: 'r.png' } });
    await run(s());
    const sent = server.sent('POST', `/api${path}`);
    expect(sent).toHaveLength(1);
    expect(sent[0].body).toMatchObject(body);
    const seed = (sent[0].body as { seed?: number }).seed;
    if (seed !== undefined) expect(seed >= 0 && seed <= 2147483646 && Number.isInteger(seed)).toBe(true);
    expect(s()).toMatchObject({ currentImage: PIC('RESULT'), historyIndex: 1, ...after });
  });

  it.each(cases)('%s: a failure is worded into its own error field and the picture stays', async (_n, path, run) => {
    const { s } = await loaded();
    server.route(`POST /api${path}`, { status: 500, json: { detail: 'CUDA out of memory' } });
    await run(s());
    const errors = [
      'editError',
      'multiRefError',
      'restyleError',
      'reframeError',
      'zoomOutError',
      'zoomScaleError',
      'removeBgError',
    ] as const;
    expect(errors.map((e) => s()[e]).filter(Boolean)).toEqual([
      'Out of GPU memory — try a smaller resolution or close other apps: CUDA out of memory',
    ]);
    expect(s()).toMatchObject({ currentImage: PIC('LOADED'), historyIndex: 0 });
  });

  it('an edit sends nothing for a blank instruction and sends the mask when one is painted', async () => {
    const { s } = await loaded();
    server.route('POST /api/brisquel/edit', { json: { result_b64: 'RESULT', filename: 'r.png' } });
    s().setInstruction('   ');
    await s().submitEdit();
    expect(server.sent('POST', '/api/brisquel/edit')).toHaveLength(0);
    s().setMask(PNG('MASKBYTES'), { x: 0, y: 0, w: 2, h: 2 });
    s().setInstruction('remove');
    await s().submitEdit();
    expect(server.sent('POST', '/api/brisquel/edit')[0].body).toMatchObject({ mask_b64: 'MASKBYTES' });
    expect(s().maskDataUrl).toBeNull();
  });

  it('multi-reference without a picture sends null and its result starts the history', async () => {
    const t = setup();
    server.route('POST /api/brisquel/multi-ref', { json: { result_b64: 'MADE', filename: 'm.png' } });
    t.s().addReference(PNG('R1'));
    t.s().setInstruction('a forest');
    await t.s().submitMultiRef();
    expect(server.sent('POST', '/api/brisquel/multi-ref')[0].body).toMatchObject({ image_b64: null });
    expect(t.s()).toMatchObject({ history: [PIC('MADE')], historyIndex: 0 });
  });

  it('a fifth reference is ignored', () => {
    const { s } = setup();
    for (let i = 0; i < 5; i++) s().addReference(PNG(`R${i}`));
    expect(s().referenceImages).toHaveLength(4);
  });

  it('save leaves out a missing source name, refreshes the outputs and returns the file name', async () => {
    const t = setup();
    await expect(t.s().saveToGallery()).rejects.toThrow('No image to save');
    server.route('POST /api/brisquel/upload', { json: { image_b64: 'UP' } });
    server.route('POST /api/brisquel/save', { json: { filename: 'brisquel_1.png' } });
    await t.s().loadFromFile(pngFile());
    expect(await t.s().saveToGallery()).toBe('brisquel_1.png');
    expect(server.sent('POST', '/api/brisquel/save')[0].body).toEqual({ image_b64: 'UP', instruction: '' });
    expect(t.neighbours.refreshOutputs).toHaveBeenCalled();
  });

  it('save as character sends the picture and the shot, and reports a failure', async () => {
    const t = await loaded();
    expect(await t.s().saveAsCharacter(3)).toBe(true);
    expect(t.neighbours.createCharacter).toHaveBeenCalledWith('LOADED', 3);
    t.neighbours.createCharacter.mockRejectedValueOnce(new Error('down'));
    expect(await t.s().saveAsCharacter(1)).toBe(false);
    expect(t.s().savingCharacter).toBe(false);
  });

  it('the style and table lists are fetched once and the tables come sorted by label', async () => {
    const t = setup();
    server.route('GET /api/brisquel/restyle-styles', { json: [{ key: 'k', display_name: 'K', category: 'C', thumbnail_url: '' }] });
    await t.s().loadRestyleStyles();
    await t.s().loadRestyleStyles();
    expect(server.sent('GET', '/api/brisquel/restyle-styles')).toHaveLength(1);
    await t.s().loadLutList();
    await t.s().loadLutList();
    expect(t.neighbours.fetchLutList).toHaveBeenCalledTimes(1);
    expect(t.s().lutList.map((l) => l.label)).toEqual(['Cool', 'Warm']);
  });
});

describe('answers for an older picture', () => {
  it('an edit of the picture before a load is dropped, and its end leaves the new run busy', async () => {
    const { s } = await loaded();
    const first = deferred();
    const second = deferred();
    let calls = 0;
    server.route('POST /api/brisquel/edit', () => (++calls === 1 ? first.answer() : second.answer()));
    s().setInstruction('old');
    const old = s().submitEdit();
    server.route('POST /api/brisquel/load', { json: { image_b64: 'NEXT' } });
    await s().loadFromFilename('b.png');
    s().setInstruction('new');
    const fresh = s().submitEdit();
    first.release({ json: { result_b64: 'STALE', filename: 'stale.png' } });
    await old;
    expect(s()).toMatchObject({ currentImage: PIC('NEXT'), history: [PIC('NEXT')], sourceFilename: 'b.png', isEditing: true });
    second.release({ status: 500, json: { detail: 'boom' } });
    await fresh;
    expect(s().isEditing).toBe(false);
    expect(s().editError).toBeTruthy();
  });

  it('faces found on another picture are neither kept across a change nor sent', async () => {
    const { s } = await loaded();
    server.route('POST /api/brisquel/detect-faces', {
      json: {
        faces: [
          { index: 0, score: 0.9, thumbnail_b64: 'T' },
          { index: 1, score: 0.8, thumbnail_b64: 'T' },
        ],
      },
    });
    server.route('POST /api/brisquel/face-swap', { json: { result_b64: 'SWAPPED' } });
    s().setFaceSwapSourceImage(PNG('SRC'));
    await s().detectFaces();
    expect(s().faceSwapFacesOrigin).toBe(RETOUCH_IMAGE_ORIGIN);
    s().setFaceSwapTargetIndex(1);
    s().pushHistory(PIC('CHANGED'));
    expect(s()).toMatchObject({ faceSwapDetectedFaces: [], faceSwapTargetIndex: null });

    // Faces of Animate's video frame do not target the retouch picture.
    await s().detectFaces(PNG('FRAME'), videoFacesOrigin('generations/v.mp4'));
    s().setFaceSwapTargetIndex(1);
    await s().performFaceSwap();
    expect(server.sent('POST', '/api/brisquel/face-swap')).toHaveLength(0);

    await s().detectFaces();
    s().setFaceSwapTargetIndex(1);
    await s().performFaceSwap();
    expect(server.sent('POST', '/api/brisquel/face-swap')[0].body).toMatchObject({
      target_image: 'CHANGED',
      target_face_index: 1,
      source_face: 'SRC',
    });
    expect(s()).toMatchObject({
      currentImage: PIC('SWAPPED'),
      faceSwapDetectedFaces: [],
      faceSwapTargetIndex: null,
      faceSwapSourceImage: PNG('SRC'),
    });
  });

  it('faces answered after the picture changed are not shown', async () => {
    const { s } = await loaded();
    const late = deferred();
    server.route('POST /api/brisquel/detect-faces', late.answer);
    const pending = s().detectFaces();
    s().pushHistory(PIC('OTHER'));
    late.release({ json: { faces: [{ index: 0, score: 1, thumbnail_b64: 'T' }] } });
    await pending;
    expect(s().faceSwapDetectedFaces).toEqual([]);
  });
});
