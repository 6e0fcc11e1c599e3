// An upload-or-pick media slot for a view: its value (own state or a store), busy flag and gallery picker.
import { useState } from 'react';
import type { OutputRecord } from '../../shell/api/types';
import { showToast } from '../../shell/feedback';
import { useQueueStore } from '../../shell/stores';
import { pickIntoSlot, uploadIntoSlot, type MediaSlotConfig, type SlotPorts } from './mediaSlot';

export interface MediaSlot<V> {
  config: MediaSlotConfig<V>;
  value: V | null;
  uploading: boolean;
  pickerOpen: boolean;
  set(value: V | null): void;
  clear(): void;
  upload(file: File): Promise<void>;
  pick(item: OutputRecord): Promise<void>;
  openPicker(): void;
  closePicker(): void;
  /** Opens the file chooser of the slot's `SlotFileInput`. */
  chooseFile(): void;
  /** The ref callback of the slot's hidden file chooser. */
  bindInput(input: HTMLInputElement | null): void;
}

/** A value the slot keeps elsewhere (a store) instead of in its own state. */
export interface BoundValue<V> {
  value: V | null;
  set(value: V | null): void;
}

export function useMediaSlot<V>(config: MediaSlotConfig<V>, bound?: BoundValue<V>): MediaSlot<V> {
  const [own, setOwn] = useState<V | null>(null);
  const [uploading, setUploading] = useState(false);
  const [pickerOpen, setPickerOpen] = useState(false);
  // The chooser lives in state, not a ref, so the slot can be handed around while rendering.
  const [input, bindInput] = useState<HTMLInputElement | null>(null);
  const value = bound ? bound.value : own;
  const set = bound ? bound.set : setOwn;
  const ports: SlotPorts<V> = { put: set, setUploading, notify: showToast };

  return {
    config,
    value,
    uploading,
    pickerOpen,
    set,
    clear: () => set(null),
    upload: (file) => uploadIntoSlot(config, file, ports),
    pick: (item) => pickIntoSlot(config, item, ports),
    openPicker() {
      if (config.refreshOnOpen !== false)
        void useQueueStore
          .getState()
          .refreshOutputs()
          .catch(() => undefined);
      setPickerOpen(true);
    },
    closePicker: () => setPickerOpen(false),
    chooseFile: () => input?.click(),
    bindInput,
  };
}
