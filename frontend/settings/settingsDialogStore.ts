// What the settings dialog keeps while the page lives: its content unmounts on close, this
// does not. The folder and the token state are reloaded on every opening.
import { create } from 'zustand';
import {
  downloadModel,
  fetchCivitaiToken,
  fetchDependencyChecks,
  fetchModelStatus,
  fetchOutputDir,
  pickOutputFolder,
  saveCivitaiToken,
  saveOutputDir,
} from '../shell/api/client';
import type { DependencyCheck, ModelEntry, ModelStatus } from '../shell/api/types';
import { errorMessage } from '../shell/feedback/friendlyError';
import { useUiStore } from '../shell/stores';
import { registerStoreReset } from '../shell/stores/storeReset';

export interface SettingsDialogState {
  savedFolder: string;
  folderField: string;
  folderBusy: boolean;
  folderError: string;
  checks: DependencyCheck[] | null;
  checking: boolean;
  modelStatus: ModelStatus | null;
  inventoryLoading: boolean;
  inventoryOpen: boolean;
  missingModels: ModelEntry[];
  downloadingMissing: boolean;
  tokenField: string;
  tokenSaved: boolean;
  tokenBusy: boolean;
  acknowledgementsOpen: boolean;

  loadOnOpen(): Promise<void>;
  setFolderField(text: string): void;
  browseFolder(): Promise<void>;
  applyFolder(): Promise<void>;
  checkComponents(): Promise<void>;
  refreshInventory(): Promise<void>;
  setInventoryOpen(open: boolean): void;
  downloadMissing(): Promise<void>;
  setTokenField(text: string): void;
  saveToken(): Promise<void>;
  setAcknowledgementsOpen(open: boolean): void;
}

export function createSettingsDialogStore() {
  return create<SettingsDialogState>()((set, get) => {
    const storeFolder = async (path: string, fallback: string) => {
      set({ folderBusy: true, folderError: '' });
      try {
        await saveOutputDir(path);
        set({ savedFolder: path });
      } catch (error) {
        set({ folderError: errorMessage(error) || fallback });
      } finally {
        set({ folderBusy: false });
      }
    };

    return {
      savedFolder: '',
      folderField: '',
      folderBusy: false,
      folderError: '',
      checks: null,
      checking: false,
      modelStatus: null,
      inventoryLoading: false,
      inventoryOpen: false,
      missingModels: [],
      downloadingMissing: false,
      tokenField: '',
      tokenSaved: false,
      tokenBusy: false,
      acknowledgementsOpen: false,

      async loadOnOpen() {
        await Promise.allSettled([
          fetchOutputDir().then((dir) => set({ savedFolder: dir, folderField: dir, folderError: '' })),
          fetchCivitaiToken().then(({ has_token }) => set({ tokenSaved: has_token === true, tokenField: '' })),
        ]);
      },
      setFolderField: (folderField) => set({ folderField }),
      async browseFolder() {
        let path: string;
        try {
          path = await pickOutputFolder();
        } catch (error) {
          const message = errorMessage(error);
          // A cancelled chooser is the user's answer, not an error.
          if (!message.includes('No folder selected')) set({ folderError: message });
          return;
        }
        set({ folderField: path });
        await storeFolder(path, 'Failed to save');
      },
      async applyFolder() {
        const path = get().folderField.trim();
        if (get().folderBusy || !path || path === get().savedFolder) return;
        await storeFolder(path, 'Failed to save');
      },
      async checkComponents() {
        if (get().checking) return;
        set({ checking: true, missingModels: [] });
        useUiStore.getState().resetModelDownloads();
        try {
          const [checks, status] = await Promise.all([fetchDependencyChecks(), fetchModelStatus()]);
          set({ checks, modelStatus: status, missingModels: status.models.filter((model) => !model.installed) });
        } catch {
          set({ checks: null });
        } finally {
          set({ checking: false });
        }
      },
      async refreshInventory() {
        set({ inventoryLoading: true });
        try {
          set({ modelStatus: await fetchModelStatus() });
        } catch {
          // The previous status stays.
        } finally {
          set({ inventoryLoading: false });
        }
      },
      setInventoryOpen: (inventoryOpen) => set({ inventoryOpen }),
      async downloadMissing() {
        const missing = get().missingModels;
        const ui = useUiStore.getState();
        if (get().downloadingMissing || missing.length === 0 || ui.modelDownloadsTotal > 0) return;
        set({ downloadingMissing: true });
        ui.setModelDownloadsTotal(missing.length);
        for (const model of missing) {
          try {
            await downloadModel(model.key);
          } catch {
            // No event will report a download that never started: count it here.
            useUiStore.getState().onModelDownloadFailed();
          }
        }
        set({ downloadingMissing: false });
      },
      setTokenField: (tokenField) => set({ tokenField }),
      async saveToken() {
        const token = get().tokenField.trim();
        if (get().tokenBusy || (!token && !get().tokenSaved)) return;
        set({ tokenBusy: true });
        try {
          await saveCivitaiToken(token);
          set({ tokenSaved: token !== '', tokenField: '' });
        } catch {
          // Silent: the field keeps its text for another try.
        } finally {
          set({ tokenBusy: false });
        }
      },
      setAcknowledgementsOpen: (acknowledgementsOpen) => set({ acknowledgementsOpen }),
    };
  });
}

export const useSettingsDialogStore = registerStoreReset(createSettingsDialogStore());

/** The token button's label and whether it can be pressed. */
export function tokenButton(state: Pick<SettingsDialogState, 'tokenField' | 'tokenSaved' | 'tokenBusy'>) {
  const hasText = state.tokenField.trim() !== '';
  const label = state.tokenBusy ? '...' : !hasText && state.tokenSaved ? 'Clear' : 'Save';
  return { label, disabled: state.tokenBusy || (!hasText && !state.tokenSaved) };
}

export function applyDisabled(state: Pick<SettingsDialogState, 'folderField' | 'folderBusy' | 'savedFolder'>): boolean {
  const path = state.folderField.trim();
  return state.folderBusy || !path || path === state.savedFolder;
}
