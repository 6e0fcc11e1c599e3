// The store's pixel work with a fake codec: tables, tone, film look, resize, crop, fill,
// selections, clipboard and overlays.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer, textResponse, type FakeServer } from '../../test/fakeServer';
import { createRetouchStore } from './index';
import { createFakePictureIO } from './fakePictureIO';
import { canRedoStep, canUndoStep, type Picture } from '../model';

let server: FakeServer;
let pics: ReturnType<typeof createFakePictureIO>;
let frames: (() => void)[];

const IDENTITY_2 = ['LUT_3D_SIZE 2', '0 0 0', '1 0 0', '0 1 0', '1 1 0', '0 0 1', '1 0 1', '0 1 1', '1 1 1'].join('\n');
const INVERT_2 = ['LUT_3D_SIZE 2', '1 1 1', '0 1 1', '1 0 1', '0 0 1', '1 1 0', '0 1 0', '1 0 0', '0 0 0'].join('\n');

function setup(width = 4, height = 4, rgba: [number, number, number, number] = [100, 150, 200, 255]) {
  pics = createFakePictureIO();
  frames = [];
  const fetchLutText = vi.fn(async (key: string) => {
    const r = await fetch(`http://localhost:8000/api/brisquel/luts/${key}`);
    if (!r.ok) throw new Error(`Failed to load LUT: ${key}`);
    return r.text();
  });
  const writeClipboard = vi.fn();
  const clock = { request: (cb: () => void) => frames.push(cb), cancel: (id: number) => void (frames[id - 1] = () => {}) };
  const store = createRetouchStore({ io: pics.io, clock, neighbours: { fetchLutText, writeClipboard, refreshOutputs: vi.fn() } });
  const image = pics.solid(width, height, rgba);
  store.setState({ currentImage: image, history: [image], historyIndex: 0, loadEpoch: 1 });
  return { store, s: () => store.getState(), image, fetchLutText, writeClipboard };
}

const runFrames = () => frames.splice(0).forEach((f) => f());
const pixel = (url: Picture | string, x: number, y: number) => {
  const p = pics.pixels(url);
  return Array.from(p.data.subarray((y * p.width + x) * 4, (y * p.width + x) * 4 + 4));
};

beforeEach(() => {
  server = installFakeServer();
});
afterEach(() => vi.unstubAllGlobals());

describe('look-up tables', () => {
  it('applies a table as a new entry and fetches each table once', async () => {
    const { s, fetchLutText } = setup();
    server.route('GET /api/brisquel/luts/invert', textResponse(INVERT_2, 200, 'OK'));
    await s().applyLut('invert');
    expect(pixel(s().currentImage!, 0, 0)).toEqual([155, 105, 55, 255]);
    server.route('GET /api/brisquel/luts/invert', () => textResponse(INVERT_2, 200, 'OK'));
    await s().applyLut('invert');
    expect(fetchLutText).toHaveBeenCalledTimes(1);
    expect(s()).toMatchObject({ historyIndex: 2, applyingLut: false, lutError: null });
    expect(pixel(s().currentImage!, 0, 0)).toEqual([100, 150, 200, 255]);
  });

  it.each([
    ['no size', '0 0 0\n1 1 1', /LUT_3D_SIZE/],
    ['a short table', 'LUT_3D_SIZE 2\n0 0 0\n1 1 1', /rows|short|2/i],
    ['a 1-D section', 'LUT_1D_SIZE 2\n0 0 0\n1 1 1', /1-D|LUT_3D_SIZE/],
    ['a failed request', null, /Failed to load LUT: bad/],
  ])('%s is refused with a message and the picture stays', async (_n, text, message) => {
    const { s, image } = setup();
    server.route('GET /api/brisquel/luts/bad', text === null ? { status: 404, json: {} } : textResponse(text, 200, 'OK'));
    await s().applyLut('bad');
    expect(s()).toMatchObject({ currentImage: image, historyIndex: 0, applyingLut: false });
    expect(s().lutError).toMatch(message);
  });

  it('the identity table leaves every pixel as it was', async () => {
    const { s } = setup(2, 1, [7, 128, 255, 90]);
    server.route('GET /api/brisquel/luts/id', textResponse(IDENTITY_2, 200, 'OK'));
    await s().applyLut('id');
    expect(pixel(s().currentImage!, 1, 0)).toEqual([7, 128, 255, 90]);
  });
});

describe('tone', () => {
  it('Apply bakes gamma into a new entry and ends the preview', async () => {
    const { s } = setup(1, 1, [64, 128, 255, 255]);
    s().setGamma(100);
    s().setBrightness(500);
    expect(s().brightness).toBe(100);
    s().setTone('brightness', 0);
    s().setOptTint(-250);
    expect(s().optTint).toBe(-100);
    s().setOptTint(0);
    await s().commitTone();
    const v = (x: number) => Math.round(255 * Math.pow(x / 255, 1 / 3));
    expect(pixel(s().currentImage!, 0, 0)).toEqual([v(64), v(128), 255, 255]);
    expect(s()).toMatchObject({ gamma: 0, historyIndex: 1 });
  });
});

describe('film look', () => {
  it('renders from the base once per frame, shows the base at zero and Reset brings it back', async () => {
    const { s, image } = setup();
    s().setFilm('optRolloff', 100);
    s().setFilm('optRolloff', 100);
    expect(frames).toHaveLength(2);
    runFrames();
    await vi.waitFor(() => expect(s().currentImage).not.toBe(image));
    expect(s().opticalBaseImage).toBe(image);
    expect(pixel(s().currentImage!, 0, 0)[0]).toBe(Math.round((255 * (100 / 255)) / (1 + 0.5 * (100 / 255))));
    expect(s().historyIndex).toBe(0);
    s().resetOptical();
    expect(s()).toMatchObject({ currentImage: image, opticalBaseImage: null, optRolloff: 0 });
  });

  it('Undo takes back the look as one step and Redo brings it back', async () => {
    const { s, image } = setup();
    const before = pics.solid(4, 4, [1, 2, 3, 255]);
    s().pushHistory(before);
    s().pushHistory(image);
    s().setFilm('optRolloff', 100);
    runFrames();
    await vi.waitFor(() => expect(s().currentImage).not.toBe(image));
    const look = s().currentImage;
    s().undo();
    expect(s()).toMatchObject({ currentImage: image, opticalBaseImage: null, optRolloff: 0 });
    s().redo();
    expect(s().currentImage).toBe(look);
    s().undo();
    s().undo();
    expect(s().currentImage).toBe(before);
  });

  it('a look on the only entry can be undone; over undone steps it holds Redo back until it is reset', async () => {
    const { s, image } = setup();
    expect(canUndoStep(s())).toBe(false);
    s().setFilm('optGrain', 20);
    s().setFilm('optVignette', 60);
    runFrames();
    await vi.waitFor(() => expect(s().currentImage).not.toBe(image));
    expect([canUndoStep(s()), canRedoStep(s())]).toEqual([true, false]);
    s().undo();
    expect(s()).toMatchObject({ currentImage: image, historyIndex: 0, optGrain: 0, optVignette: 0 });
    expect([canUndoStep(s()), canRedoStep(s())]).toEqual([false, true]);

    // Back on the loaded picture with the look undone, a new look is the newest step.
    s().setFilm('optRolloff', 100);
    runFrames();
    await vi.waitFor(() => expect(s().currentImage).not.toBe(image));
    const look = s().currentImage;
    expect([canUndoStep(s()), canRedoStep(s())]).toEqual([true, false]);
    s().redo();
    expect(s()).toMatchObject({ currentImage: look, historyIndex: 0, history: [image, expect.anything()] });
    s().resetOptical();
    expect([canUndoStep(s()), canRedoStep(s())]).toEqual([false, true]);
  });

  it('after a history move the sliders show the look the picture carries, and a new setting replaces it', async () => {
    const { s, image } = setup();
    const rolloff = (amount: number) => Math.round((255 * (100 / 255)) / (1 + 0.5 * (amount / 100) * (100 / 255)));
    s().setFilm('optRolloff', 100);
    s().setFilm('optVignette', 60);
    runFrames();
    await vi.waitFor(() => expect(s().currentImage).not.toBe(image));
    const look = s().currentImage;
    s().undo();
    expect(s()).toMatchObject({ currentImage: image, optRolloff: 0, optVignette: 0 });
    s().redo();
    expect(s()).toMatchObject({ currentImage: look, optRolloff: 100, optVignette: 60, opticalBaseImage: image });
    // Rendered from the picture before the look, not over it: one pass, at the new amount.
    s().setFilm('optVignette', 0);
    s().setFilm('optRolloff', 50);
    runFrames();
    await vi.waitFor(() => expect(s().currentImage).not.toBe(look));
    expect(pixel(s().currentImage!, 0, 0)[0]).toBe(rolloff(50));
    // Undo then comes back to the first look, its values with it.
    s().undo();
    expect(s()).toMatchObject({ currentImage: look, optRolloff: 100, optVignette: 60 });
  });

  it('a render still decoding when Reset, an undo or a new entry comes is dropped', async () => {
    const { s, image } = setup();
    s().setFilm('optVignette', 50);
    const open = pics.hold();
    runFrames();
    s().resetOptical();
    open();
    await new Promise((done) => setTimeout(done, 0));
    expect(s().currentImage).toBe(image);

    s().setFilm('optVignette', 50);
    const open2 = pics.hold();
    runFrames();
    s().pushHistory(pics.solid(4, 4));
    const pushed = s().currentImage;
    open2();
    await new Promise((done) => setTimeout(done, 0));
    expect(s()).toMatchObject({ currentImage: pushed, opticalBaseImage: null, optVignette: 0 });
  });
});

describe('resize', () => {
  it.each([
    [16385, 10, /16,384/],
    [12000, 9000, /100 megapixels/],
  ])('%i×%i is refused and the picture stays', async (w, h, message) => {
    const { s, image } = setup();
    expect(await s().resizeImage(w, h)).toBe(false);
    expect(s().resizeError).toMatch(message);
    expect(s().currentImage).toBe(image);
  });

  it('a size within the limits lands as a new entry', async () => {
    const { s } = setup();
    expect(await s().resizeImage(8, 2)).toBe(true);
    expect(pics.pixels(s().currentImage!)).toMatchObject({ width: 8, height: 2 });
  });
});

describe('crop, fill and selections', () => {
  it('a crop lands its region and returns the canvas to edit', async () => {
    const { s } = setup(10, 10);
    s().setToolMode('crop');
    s().setCropRect({ x: 2, y: 3, w: 4, h: 5 });
    await s().commitCrop();
    expect(pics.pixels(s().currentImage!)).toMatchObject({ width: 4, height: 5 });
    expect(s()).toMatchObject({ toolMode: 'edit', cropRect: null, cropAspect: null });
  });

  it('a fill on a picture of the fill colour still adds an entry', async () => {
    const { s } = setup(3, 3, [255, 0, 0, 255]);
    await s().fillAt(1, 1);
    expect(s().historyIndex).toBe(1);
    s().setFillColor('#00ff00');
    await s().fillAt(1, 1);
    expect(pixel(s().currentImage!, 2, 2)).toEqual([0, 255, 0, 255]);
  });

  it('a smart-select mask of another size is brought to the picture size', async () => {
    const { s } = setup(4, 4);
    pics.answer('MASK', { data: new Uint8ClampedArray([255, 0, 0, 255, 0, 0, 0, 255]), width: 2, height: 1 });
    server.route('POST /api/brisquel/smart-select', { json: { mask_b64: 'MASK' } });
    await s().smartSelect([[1, 1]], [1]);
    const sel = s().selection!;
    expect(sel).toMatchObject({ type: 'mask', w: 4, h: 4 });
    expect(sel.type === 'mask' && Array.from(sel.data.slice(0, 4))).toEqual([1, 1, 0, 0]);
    expect(server.sent('POST', '/api/brisquel/smart-select')[0].body).toMatchObject({ points: [[1, 1]], point_labels: [1] });
    expect(s().smartSelectPending).toBe(false);
  });

  it('a smart-select answer for a picture that changed meanwhile is dropped', async () => {
    const { s } = setup(4, 4);
    pics.answer('MASK', { data: new Uint8ClampedArray(64).fill(255), width: 4, height: 4 });
    let release!: () => void;
    server.route('POST /api/brisquel/smart-select', () => new Promise((done) => (release = () => done({ json: { mask_b64: 'MASK' } }))));
    const pending = s().smartSelect([[0, 0]], [1]);
    await vi.waitFor(() => expect(release).toBeDefined());
    s().pushHistory(pics.solid(4, 4));
    release();
    await pending;
    expect(s().selection).toBeNull();
  });

  it('copy and paste give overlays with their own ids; Apply All lands each and leaves none', async () => {
    const { s, writeClipboard } = setup(400, 400);
    s().setSelection({ type: 'rect', x: 0, y: 0, w: 10, h: 10 });
    await s().copySelection();
    expect(writeClipboard).toHaveBeenCalledWith(s().clipboardImage);
    s().pasteClipboard();
    s().pasteClipboard();
    const ids = s().floatingOverlays.map((o) => o.id);
    expect(new Set(ids).size).toBe(2);
    await s().commitAllOverlays({ rx: 2, ry: 2 });
    expect(s()).toMatchObject({ floatingOverlays: [], historyIndex: 2 });
  });

  it('cut copies the pixels before deleting them and ends the selection', async () => {
    const { s } = setup(4, 4, [9, 9, 9, 255]);
    s().setSelection({ type: 'rect', x: 1, y: 1, w: 2, h: 2 });
    await s().cutSelection();
    expect(pixel(s().clipboardImage!, 0, 0)).toEqual([9, 9, 9, 255]);
    expect(pixel(s().currentImage!, 1, 1)).toEqual([0, 0, 0, 0]);
    expect(pixel(s().currentImage!, 0, 0)).toEqual([9, 9, 9, 255]);
    expect(s().selection).toBeNull();
  });
});

describe('reframe offsets', () => {
  it('fit the picture into the target at the anchor; the latest choice and a later drag win', () => {
    const { s } = setup(1024, 1024);
    s().setReframeTargetAr('16:9');
    expect([s().reframeOffsetX, s().reframeOffsetY]).toEqual([280, 0]);
    s().setReframeAnchor(0, 0);
    s().setReframeAnchor(1, 1);
    expect(s().reframeOffsetX).toBe(560);
    // A drag after the choice keeps its own offsets.
    s().setReframeTargetAr('1:1');
    s().setReframeOffset(7, 9);
    expect([s().reframeOffsetX, s().reframeOffsetY]).toEqual([7, 9]);
  });
});
