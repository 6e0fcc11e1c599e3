export { OutputCanvas } from './views/OutputCanvas';
export { GalleryView } from './gallery/GalleryView';
