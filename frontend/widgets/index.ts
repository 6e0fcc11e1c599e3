// Widgets that several subsystems share: they build on the shell and import no feature.
export { useQueueActions, createQueueActions, type QueueActions } from './useQueueActions';
export { useQueueSubmit } from './useQueueSubmit';
export { Toggle, type ToggleProps } from './Toggle';
export { GuideSection, GuideExample } from './GuideSection';
export { GalleryPicker, galleryPickerPageSize, type GalleryPickerProps } from './GalleryPicker';
export { GenerateButton } from './GenerateButton';
export { TrimModal, type TrimModalProps } from './TrimModal';
export { parseTimeInput } from './trimMath';
export { default as controls } from './controls.module.css';
export { useMediaSlot, type BoundValue, type MediaSlot } from './slot/useMediaSlot';
export { acceptOf, slotOutputs, type MediaSlotSpec, type SlotMedia } from './slot/mediaSlot';
export { FrameSlot } from './slot/FrameSlot';
export { SlotButtons, SourceChip, VideoIcon, type SourceChipProps } from './slot/SourceChip';
export { SlotFileInput } from './slot/SlotFileInput';
export { SlotGalleryPicker, type SlotGalleryPickerProps } from './slot/SlotGalleryPicker';
export { storedVideoSlot, type StoredVideo } from './slot/videoSlot';
