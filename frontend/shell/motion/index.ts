export { AnimatePresence, usePresence, type AnimatePresenceProps } from './Presence';
export { m, type AnimatedProps } from './animated';
export type { Pose, Timing } from './keyframes';
