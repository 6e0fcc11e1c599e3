// The one door of the event stream: a message becomes a ServerEvent only when its data has
// the shape its type promises. Anything else (not JSON, an unknown type, missing or
// mistyped data) is dropped here, before it reaches a store. The stream's most frequent
// message, "item_updated", may pass the door in two steps: read as it comes, checked with
// the batch it is applied in (see createItemBatcher).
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

/** A message of a known type, its data not yet checked. */
export interface Envelope {
  type: ServerEvent['type'];
  data?: unknown;
}

/** The message as its type and data; null when it is not JSON or names no known type. */
export function readEnvelope(text: string): Envelope | null {
  let message: unknown;
  try {
    message = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(message) || !knownType(message.type)) return null;
  return message as unknown as Envelope;
}

/** The event, once its data has the shape its type promises; null otherwise. */
export function checkEvent(envelope: Envelope): ServerEvent | null {
  if (envelope.type === 'item_updated') {
    // Its file addresses are resolved as it enters, too.
    const item = readQueueItem(envelope.data);
    return item ? { type: 'item_updated', data: item } : null;
  }
  return EVENT_DATA[envelope.type](envelope.data) ? (envelope as ServerEvent) : null;
}
