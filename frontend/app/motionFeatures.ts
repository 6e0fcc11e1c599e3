// The animation and gesture code of the motion components, a chunk fetched after the first paint.
export { domAnimation as default } from 'motion/react';
