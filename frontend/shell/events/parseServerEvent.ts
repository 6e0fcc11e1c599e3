// The one door of the event stream: a message becomes a ServerEvent only when its data has
// the shape its type promises. Anything else (not JSON, an unknown type, missing or
// mistyped data) is dropped here, before it reaches a store.
import { anything, isBoolean, isNumber, isQueueItem, isRecord, isString, optional, readQueueItem, shape, type Check } from '../api/guards';
import type { ServerEvent } from '../api/types';

const EVENT_DATA: Record<ServerEvent['type'], Check> = {
  app_status: shape({ ready: isBoolean }),
  log_line: shape({ level: isString, message: isString }),
  character_ref_added: shape({
    character_id: isString,
    ref: shape({ type: isString, url: isString, shot_number: optional(isNumber) }),
  }),
  // Its data is not read.
  output_ready: anything,
  model_download_progress: shape({ name: isString, key: isString, percent: isNumber }),
  model_download_complete: shape({ name: isString, key: optional(isString) }),
  model_download_failed: shape({ name: isString, key: optional(isString) }),
  item_updated: isQueueItem,
};

const knownType = (type: unknown): type is ServerEvent['type'] =>
  typeof type === 'string' && Object.prototype.hasOwnProperty.call(EVENT_DATA, type);

export function parseServerEvent(text: string): ServerEvent | null {
  let message: unknown;
  try {
    message = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(message) || !knownType(message.type)) return null;
  if (message.type === 'item_updated') {
    // Checked once, as it enters: the stream's most frequent message.
    const item = readQueueItem(message.data);
    return item ? { type: 'item_updated', data: item } : null;
  }
  if (!EVENT_DATA[message.type](message.data)) return null;
  return message as ServerEvent;
}
