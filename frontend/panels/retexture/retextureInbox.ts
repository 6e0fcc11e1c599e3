// A video dropped on the canvas in Retexture mode, waiting for the panel to take it. The
// panel may be mounted already or mount afterwards; either way it takes each drop once.
import { create } from 'zustand';
import type { StoredUpload } from '../../widgets';
import { registerStoreReset } from '../../shell/stores/storeReset';

interface RetextureInbox {
  dropped: StoredUpload | null;
  drop(upload: StoredUpload): void;
  take(): StoredUpload | null;
}

export const useRetextureInbox = registerStoreReset(
  create<RetextureInbox>()((set, get) => ({
    dropped: null,
    drop: (dropped) => set({ dropped }),
    take() {
      const dropped = get().dropped;
      if (dropped) set({ dropped: null });
      return dropped;
    },
  })),
);

export const dropIntoRetexture = (upload: StoredUpload) => useRetextureInbox.getState().drop(upload);
