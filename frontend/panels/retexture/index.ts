// What the rest of the page uses from the restyle panel.
export { RetexturePanel } from './RetexturePanel';
export { dropIntoRetexture } from './retextureInbox';
