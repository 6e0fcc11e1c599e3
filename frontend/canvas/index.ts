export { OutputCanvas } from './views/OutputCanvas';
export { GalleryView } from './gallery/GalleryView';
export { characterAngleOptions } from './saveCharacter';
