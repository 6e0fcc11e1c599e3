import { describe, expect, it } from 'vitest';
import { memoryStorage, throwingStorage } from '../../test/fakeStorage';
import { createUiStore, UI_KEYS } from './uiStore';

const storeWith = (local: Record<string, string> = {}, session: Record<string, string> = {}) => {
  const localStorage = memoryStorage(local);
  const sessionStorage = memoryStorage(session);
  return {
    store: createUiStore({ local: () => localStorage, session: () => sessionStorage }),
    localStorage,
    sessionStorage,
  };
};

describe('UI store restore guards', () => {
  it.each([
    ['rail: missing', { local: {} }, 'railExpanded', true],
    ['rail: "true"', { local: { [UI_KEYS.railExpanded]: 'true' } }, 'railExpanded', true],
    ['rail: "TRUE"', { local: { [UI_KEYS.railExpanded]: 'TRUE' } }, 'railExpanded', false],
    ['rail: empty text', { local: { [UI_KEYS.railExpanded]: '' } }, 'railExpanded', false],
    ['enhance sub-mode: "image"', { local: { [UI_KEYS.quimbelSub]: 'image' } }, 'quimbelSubMode', 'image'],
    ['enhance sub-mode: "Image"', { local: { [UI_KEYS.quimbelSub]: 'Image' } }, 'quimbelSubMode', 'video'],
    ['landing: session "false"', { session: { [UI_KEYS.showLanding]: 'false' } }, 'showLanding', false],
    ['landing: session "False"', { session: { [UI_KEYS.showLanding]: 'False' } }, 'showLanding', true],
    ['landing: missing', {}, 'showLanding', true],
  ] as const)('%s', (_name, stored, field, expected) => {
    const { store } = storeWith('local' in stored ? stored.local : {}, 'session' in stored ? stored.session : {});
    expect(store.getState()[field]).toBe(expected);
  });

  it.each([
    ['a list', '["a.png","b.png"]', ['a.png', 'b.png']],
    ['damaged JSON', '["a.png"', []],
    ['an object', '{"a":1}', []],
    ['null', 'null', []],
    ['a list with a number in it', '["a.png",3]', ['a.png']],
  ])('favourites from %s', (_name, text, expected) => {
    const { store } = storeWith({ [UI_KEYS.favorites]: text });
    expect(store.getState().favorites).toEqual(expected);
  });

  it.each([
    ['damaged JSON', '{', false],
    ['null', 'null', false],
    ['a list', '[true]', false],
    ['a stored collapse', '{"image":true}', true],
    ['a wrong value type', '{"image":"yes"}', false],
  ])('panel state from %s', (_name, text, imageCollapsed) => {
    const { store } = storeWith({ [UI_KEYS.panelCollapsed]: text });
    expect(store.getState().panelCollapsed.image).toBe(imageCollapsed);
    expect(store.getState().panelCollapsed.gallery).toBe(false);
  });

  it('starts from defaults and still changes fields when storage throws', () => {
    const store = createUiStore({ local: () => throwingStorage(), session: () => throwingStorage() });
    expect(store.getState().railExpanded).toBe(true);
    store.getState().toggleRail();
    store.getState().toggleFavorite('a.png');
    store.getState().setShowLanding(false);
    expect(store.getState()).toMatchObject({ railExpanded: false, favorites: ['a.png'], showLanding: false });
  });
});

describe('UI store actions', () => {
  it('keeps at most one of canvas item and selected output', () => {
    const { store } = storeWith();
    store.getState().selectOutput('a.png');
    store.getState().setCanvasItem('job-1');
    expect(store.getState()).toMatchObject({ canvasItemId: 'job-1', selectedOutputFilename: null });
    store.getState().selectOutput('b.png');
    expect(store.getState()).toMatchObject({ canvasItemId: null, selectedOutputFilename: 'b.png' });
    store.getState().setMode('gallery');
    expect(store.getState()).toMatchObject({ mode: 'gallery', canvasItemId: null, selectedOutputFilename: null });
  });

  it("toggles the current mode's panel and stores the whole object", () => {
    const { store, localStorage } = storeWith();
    store.getState().setMode('gallery');
    store.getState().togglePanelForMode();
    expect(store.getState().panelCollapsed.gallery).toBe(true);
    expect(JSON.parse(localStorage.getItem(UI_KEYS.panelCollapsed)!)).toMatchObject({ gallery: true, image: false });
    store.getState().togglePanelForMode('image');
    expect(store.getState().panelCollapsed).toMatchObject({ gallery: true, image: true });
  });

  it('stores favourites, rail and landing where they belong', () => {
    const { store, localStorage, sessionStorage } = storeWith();
    store.getState().toggleFavorite('a.png');
    store.getState().toggleFavorite('b.png');
    store.getState().toggleFavorite('a.png');
    store.getState().toggleRail();
    store.getState().setShowLanding(false);
    store.getState().setQuimbelSubMode('image');
    expect(localStorage.getItem(UI_KEYS.favorites)).toBe('["b.png"]');
    expect(localStorage.getItem(UI_KEYS.railExpanded)).toBe('false');
    expect(localStorage.getItem(UI_KEYS.quimbelSub)).toBe('image');
    expect(sessionStorage.getItem(UI_KEYS.showLanding)).toBe('false');
    expect(localStorage.getItem(UI_KEYS.showLanding)).toBeNull();
  });

  it('keeps the last 500 console lines', () => {
    const { store } = storeWith();
    for (let i = 1; i <= 501; i++) store.getState().addConsoleLine({ level: 'info', message: `line ${i}` });
    const logs = store.getState().consoleLogs;
    expect(logs).toHaveLength(500);
    expect(logs[0].message).toBe('line 2');
    expect(logs[499].message).toBe('line 501');
  });

  it('counts model downloads from a new total', () => {
    const { store } = storeWith();
    store.getState().onModelDownloadComplete();
    store.getState().setModelDownloadsTotal(3);
    store.getState().onModelDownloadComplete();
    store.getState().onModelDownloadFailed();
    expect(store.getState()).toMatchObject({ modelDownloadsTotal: 3, modelDownloadsCompleted: 1, modelDownloadsFailed: 1 });
  });
});
