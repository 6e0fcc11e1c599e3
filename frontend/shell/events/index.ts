export { useEventStream } from './useEventStream';
export { registerCharacterRefReceiver } from './characterRefs';
export { RECONNECT_INITIAL_MS, RECONNECT_MAX_MS } from './reconnectingStream';
