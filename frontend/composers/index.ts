// What other subsystems use from the composers.
export { ImaginePanel } from './imagine/ImaginePanel';
export { AnimatePanel } from './animate/AnimatePanel';
export { useQueueActions, createQueueActions, type QueueActions } from './useQueueActions';
export { Toggle, type ToggleProps } from './widgets/Toggle';
export { GuideSection, GuideExample } from './widgets/GuideSection';
export { GalleryPicker, galleryPickerPageSize, type GalleryPickerProps } from './widgets/GalleryPicker';
export { GenerateButton } from './widgets/GenerateButton';
export { TrimModal, type TrimModalProps } from './widgets/TrimModal';
export { parseTimeInput } from './widgets/trimMath';
export { default as controls } from './widgets/controls.module.css';
export { useMediaSlot, type BoundValue, type MediaSlot } from './slot/useMediaSlot';
export { acceptOf, slotOutputs, type MediaSlotSpec, type SlotMedia } from './slot/mediaSlot';
export { FrameSlot } from './slot/FrameSlot';
export { SlotButtons, SourceChip, VideoIcon, type SourceChipProps } from './slot/SourceChip';
export { SlotFileInput } from './slot/SlotFileInput';
export { SlotGalleryPicker, type SlotGalleryPickerProps } from './slot/SlotGalleryPicker';
export { storedVideoSlot, type StoredVideo } from './slot/videoSlot';
