// The retouch editor's framework-free model: pixel operations, geometry and the rules
// the store and the views apply.
export * from './brush';
export * from './crop';
export * from './cube';
export * from './fill';
export * from './film';
export * from './frame';
export * from './frameScheduler';
export * from './heldPictures';
export * from './history';
export * from './instruction';
export * from './latest';
export * from './lut3d';
export * from './lutLoader';
export * from './mention';
export * from './overlay';
export * from './picture';
export * from './pixels';
export * from './random';
export * from './reframe';
export * from './resize';
export * from './restyle';
export * from './selection';
export * from './shortcuts';
export * from './tone';
export * from './tools';
export * from './pixelRequest';
