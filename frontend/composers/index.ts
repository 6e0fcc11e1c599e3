// What other subsystems use from the composers.
export { ImaginePanel } from './ImaginePanel';
export { AnimatePanel } from './AnimatePanel';
export { useQueueActions, createQueueActions, type QueueActions } from './useQueueActions';
export { Toggle, type ToggleProps } from './Toggle';
export { GuideSection, GuideExample } from './GuideSection';
export { GalleryPicker, galleryPickerPageSize, type GalleryPickerProps } from './GalleryPicker';
export { TrimModal, type TrimModalProps } from './TrimModal';
export { parseTimeInput } from './trimMath';
