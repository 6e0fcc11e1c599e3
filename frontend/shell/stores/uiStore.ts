import { create } from 'zustand';
import type { ConsoleLine, ReusePayload, StudioMode } from '../api/types';
import { localStore, readJson, readText, sessionStore, writeTextQuietly, type StorageSource } from './storage';
import { registerStoreReset } from './storeReset';

export const UI_KEYS = {
  quimbelSub: 'ostrelo_quimbel_sub',
  favorites: 'ostrelo_favorites',
  panelCollapsed: 'ostrelo_panel_collapsed',
  railExpanded: 'ostrelo_rail_expanded',
  showLanding: 'ostrelo_show_landing',
} as const;

export const CONSOLE_LIMIT = 500;

export type QuimbelSubMode = 'image' | 'video';
export type PanelCollapsed = Partial<Record<StudioMode, boolean>>;

export const PANEL_MODES: readonly StudioMode[] = [
  'image',
  'video',
  'velunt',
  'brisquel',
  'harnoval',
  'quimbel',
  'gallery',
  'orbek',
  'characters',
  'fiskarel',
  'styles',
];

const defaultPanelCollapsed = (): PanelCollapsed => Object.fromEntries(PANEL_MODES.map((mode) => [mode, false])) as PanelCollapsed;

export interface QuimbelCompare {
  sourceUrl: string;
  resultUrl: string;
}

export interface UiState {
  mode: StudioMode;
  settingsOpen: boolean;
  selectedOutputFilename: string | null;
  canvasItemId: string | null;
  appReady: boolean;
  reusePayload: ReusePayload | null;
  quimbelSubMode: QuimbelSubMode;
  quimbelSourceFilename: string | null;
  quimbelCompare: QuimbelCompare | null;
  favorites: string[];
  showLanding: boolean;
  panelCollapsed: PanelCollapsed;
  generationsOpen: boolean;
  consoleOpen: boolean;
  consoleLogs: ConsoleLine[];
  railExpanded: boolean;
  vramAlert: string | null;
  modelDownloadsTotal: number;
  modelDownloadsCompleted: number;
  modelDownloadsFailed: number;
  /** Percent of each model download the event stream reports running, by model key. */
  modelDownloadPercents: Readonly<Record<string, number>>;
  /** The last download that ended (either way); seq tells two ends of one key apart. */
  modelDownloadEnded: { key: string; seq: number } | null;

  setMode(mode: StudioMode): void;
  setSettingsOpen(open: boolean): void;
  selectOutput(filename: string | null): void;
  setCanvasItem(id: string | null): void;
  setAppReady(ready: boolean): void;
  setReusePayload(payload: ReusePayload | null): void;
  setQuimbelSubMode(subMode: QuimbelSubMode): void;
  setQuimbelSourceFilename(name: string | null): void;
  setQuimbelCompare(pair: QuimbelCompare | null): void;
  toggleFavorite(filename: string): void;
  setShowLanding(show: boolean): void;
  togglePanelForMode(mode?: StudioMode): void;
  toggleGenerations(): void;
  toggleConsole(): void;
  addConsoleLine(line: ConsoleLine): void;
  toggleRail(): void;
  setVramAlert(text: string | null): void;
  setModelDownloadsTotal(n: number): void;
  onModelDownloadProgress(key: string, percent: number): void;
  onModelDownloadComplete(key?: string): void;
  onModelDownloadFailed(key?: string): void;
  resetModelDownloads(): void;
}

export interface UiStorage {
  local: StorageSource;
  session: StorageSource;
}

function restoreFavorites(local: StorageSource): string[] {
  const stored = readJson(local, UI_KEYS.favorites);
  // Valid JSON of the wrong shape counts as unreadable, so later toggles cannot crash.
  return Array.isArray(stored) ? stored.filter((name): name is string => typeof name === 'string') : [];
}

function restorePanels(local: StorageSource): PanelCollapsed {
  const stored = readJson(local, UI_KEYS.panelCollapsed);
  if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return defaultPanelCollapsed();
  const panels = defaultPanelCollapsed() as Record<string, boolean>;
  for (const [mode, collapsed] of Object.entries(stored)) {
    if (typeof collapsed === 'boolean') panels[mode] = collapsed;
  }
  return panels as PanelCollapsed;
}

/** A finished download leaves the running percents; an end without a key only counts. */
function endDownload(state: UiState, key: string | undefined): Partial<UiState> {
  if (key === undefined) return {};
  const running = { ...state.modelDownloadPercents };
  delete running[key];
  return { modelDownloadPercents: running, modelDownloadEnded: { key, seq: (state.modelDownloadEnded?.seq ?? 0) + 1 } };
}

export function createUiStore({ local, session }: UiStorage = { local: localStore, session: sessionStore }) {
  const sub = readText(local, UI_KEYS.quimbelSub);
  const rail = readText(local, UI_KEYS.railExpanded);

  return create<UiState>()((set, get) => ({
    mode: 'image',
    settingsOpen: false,
    selectedOutputFilename: null,
    canvasItemId: null,
    appReady: false,
    reusePayload: null,
    quimbelSubMode: sub === 'image' || sub === 'video' ? sub : 'video',
    quimbelSourceFilename: null,
    quimbelCompare: null,
    favorites: restoreFavorites(local),
    showLanding: readText(session, UI_KEYS.showLanding) !== 'false',
    panelCollapsed: restorePanels(local),
    generationsOpen: false,
    consoleOpen: false,
    consoleLogs: [],
    railExpanded: rail === null ? true : rail === 'true',
    vramAlert: null,
    modelDownloadsTotal: 0,
    modelDownloadsCompleted: 0,
    modelDownloadsFailed: 0,
    modelDownloadPercents: {},
    modelDownloadEnded: null,

    setMode: (mode) => set({ mode, canvasItemId: null, selectedOutputFilename: null }),
    setSettingsOpen: (settingsOpen) => set({ settingsOpen }),
    selectOutput: (selectedOutputFilename) => set({ selectedOutputFilename, canvasItemId: null }),
    setCanvasItem: (canvasItemId) => set({ canvasItemId, selectedOutputFilename: null }),
    setAppReady: (appReady) => set({ appReady }),
    setReusePayload: (reusePayload) => set({ reusePayload }),
    setQuimbelSubMode: (quimbelSubMode) => {
      writeTextQuietly(local, UI_KEYS.quimbelSub, quimbelSubMode);
      set({ quimbelSubMode });
    },
    setQuimbelSourceFilename: (quimbelSourceFilename) => set({ quimbelSourceFilename }),
    setQuimbelCompare: (quimbelCompare) => set({ quimbelCompare }),
    toggleFavorite: (filename) => {
      const current = get().favorites;
      const favorites = current.includes(filename) ? current.filter((name) => name !== filename) : [...current, filename];
      writeTextQuietly(local, UI_KEYS.favorites, JSON.stringify(favorites));
      set({ favorites });
    },
    setShowLanding: (showLanding) => {
      writeTextQuietly(session, UI_KEYS.showLanding, showLanding ? 'true' : 'false');
      set({ showLanding });
    },
    togglePanelForMode: (mode) => {
      const target = mode ?? get().mode;
      const panelCollapsed = { ...get().panelCollapsed, [target]: !get().panelCollapsed[target] };
      writeTextQuietly(local, UI_KEYS.panelCollapsed, JSON.stringify(panelCollapsed));
      set({ panelCollapsed });
    },
    toggleGenerations: () => set({ generationsOpen: !get().generationsOpen }),
    toggleConsole: () => set({ consoleOpen: !get().consoleOpen }),
    addConsoleLine: (line) => {
      const logs = [...get().consoleLogs, line];
      set({ consoleLogs: logs.length > CONSOLE_LIMIT ? logs.slice(logs.length - CONSOLE_LIMIT) : logs });
    },
    toggleRail: () => {
      const railExpanded = !get().railExpanded;
      writeTextQuietly(local, UI_KEYS.railExpanded, String(railExpanded));
      set({ railExpanded });
    },
    setVramAlert: (vramAlert) => set({ vramAlert }),
    setModelDownloadsTotal: (n) => set({ modelDownloadsTotal: n, modelDownloadsCompleted: 0, modelDownloadsFailed: 0 }),
    onModelDownloadProgress: (key, percent) => set({ modelDownloadPercents: { ...get().modelDownloadPercents, [key]: percent } }),
    onModelDownloadComplete: (key) => set({ modelDownloadsCompleted: get().modelDownloadsCompleted + 1, ...endDownload(get(), key) }),
    onModelDownloadFailed: (key) => set({ modelDownloadsFailed: get().modelDownloadsFailed + 1, ...endDownload(get(), key) }),
    resetModelDownloads: () => set({ modelDownloadsTotal: 0, modelDownloadsCompleted: 0, modelDownloadsFailed: 0 }),
  }));
}

export const useUiStore = registerStoreReset(createUiStore());
