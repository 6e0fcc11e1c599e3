import { useQueueStore } from '../../shell/stores';
import { GalleryPicker } from '../GalleryPicker';
import { slotOutputs } from './mediaSlot';
import type { MediaSlot } from './useMediaSlot';

export interface SlotGalleryPickerProps {
  slot: MediaSlot<unknown>;
  title: string;
  emptyMessage: string;
  selectedFilename?: string | null;
}

/** The gallery picker over the outputs of the slot's media type. */
export function SlotGalleryPicker({ slot, title, emptyMessage, selectedFilename }: SlotGalleryPickerProps) {
  const outputs = useQueueStore((s) => s.outputs);
  return (
    <GalleryPicker
      open={slot.pickerOpen}
      title={title}
      items={slotOutputs(slot.config.media, outputs)}
      mediaType={slot.config.media}
      selectedFilename={selectedFilename}
      emptyMessage={emptyMessage}
      onSelect={(item) => void slot.pick(item)}
      onClose={slot.closePicker}
    />
  );
}
