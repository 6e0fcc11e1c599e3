// The timeline editor's model: records, pure editing operations, history, render manifest,
// interchange files and the fixed tables. No framework code lives here.
export * from './records';
export * from './defaults';
export * from './ids';
export * from './links';
export * from './clipTime';
export * from './colorFilter';
export * from './paths';
export * from './storedDocument';
export * from './history';
export * from './renderManifest';
export { colourAndOpacity } from './manifestText';
export * from './keymap';
export * from './colorLabels';
export * from './titlePresets';
export * from './operations/clips';
export * from './operations/ripple';
export * from './operations/placement';
export * from './operations/selection';
export * from './operations/clipboard';
export * from './operations/tracks';
export * from './operations/takes';
export * from './operations/snapping';
export * from './operations/queries';
export * from './operations/subtitles';
export * from './interchange/fcpxml';
export * from './interchange/fileUrl';
export * from './interchange/srt';
