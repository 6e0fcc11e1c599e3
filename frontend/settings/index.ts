// The way into the style library and settings: the Styles view, the settings dialog and
// the page's way to open outside addresses.
export { SettingsModal } from './SettingsModal';
export { openExternal, isWebAddress } from './openExternal';
export { StylesView } from './StylesView';
