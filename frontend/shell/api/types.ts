// Records the server and the page exchange, by area. Field names follow the server's JSON.
export * from './types/modes';
export * from './types/jobs';
export * from './types/outputs';
export * from './types/styles';
export * from './types/characters';
export * from './types/system';
export * from './types/events';
export * from './types/retexture';
export * from './types/imageEdits';
export * from './types/sound';
export * from './types/enhance';
