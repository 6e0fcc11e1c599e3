// Event-stream messages the page must drop: not JSON, unknown types, missing or mistyped
// data. Shared by the handler's unit test and the studio's mount test.
import type { QueueItem } from '../shell/api/types';

/** A well-formed running item; the malformed rows below spoil one field of it. */
export const GOOD_ITEM: QueueItem = {
  id: 'a',
  mode: 'image',
  status: 'image_generating',
  prompt: 'a fox',
  progress: { step: 1, total_steps: 4 },
};

export const MALFORMED_EVENTS: [string, string][] = [
  ['text that is not JSON', 'not json'],
  ['JSON null', 'null'],
  ['a list', '[1, 2]'],
  ['no type', JSON.stringify({ data: {} })],
  ['an unknown type', JSON.stringify({ type: 'weather', data: {} })],
  ['a type that is not text', JSON.stringify({ type: 7, data: {} })],
  ['a type from the object prototype', JSON.stringify({ type: 'toString', data: {} })],
  ...['app_status', 'log_line', 'character_ref_added', 'model_download_complete', 'model_download_failed', 'item_updated'].map(
    (type): [string, string] => [`${type} without data`, JSON.stringify({ type })],
  ),
  ['app_status with a text for ready', JSON.stringify({ type: 'app_status', data: { ready: 'yes' } })],
  ['log_line with data as text', JSON.stringify({ type: 'log_line', data: 'boot' })],
  ['log_line whose message is an object', JSON.stringify({ type: 'log_line', data: { level: 'info', message: { text: 'x' } } })],
  ['log_line without a level', JSON.stringify({ type: 'log_line', data: { message: 'x' } })],
  ['character_ref_added without ref', JSON.stringify({ type: 'character_ref_added', data: { character_id: 'c1' } })],
  [
    'character_ref_added with a numeric id',
    JSON.stringify({ type: 'character_ref_added', data: { character_id: 3, ref: { type: 'front', url: '/u' } } }),
  ],
  ['model_download_progress without its key', JSON.stringify({ type: 'model_download_progress', data: { name: 'LTX', percent: 5 } })],
  ['model_download_complete with a numeric name', JSON.stringify({ type: 'model_download_complete', data: { name: 5 } })],
  ['model_download_failed with data as a list', JSON.stringify({ type: 'model_download_failed', data: ['Flux'] })],
  ['item_updated without an id', JSON.stringify({ type: 'item_updated', data: { mode: 'image', status: 'complete' } })],
  ['item_updated with an empty id', JSON.stringify({ type: 'item_updated', data: { id: '', mode: 'image', status: 'complete' } })],
  ['item_updated without a status', JSON.stringify({ type: 'item_updated', data: { id: 'a', mode: 'image' } })],
  ['item_updated whose prompt is a number', JSON.stringify({ type: 'item_updated', data: { ...GOOD_ITEM, prompt: 42 } })],
  ['item_updated whose progress is text', JSON.stringify({ type: 'item_updated', data: { ...GOOD_ITEM, progress: '50%' } })],
  ['item_updated whose step is text', JSON.stringify({ type: 'item_updated', data: { ...GOOD_ITEM, progress: { step: '1' } } })],
  [
    'item_updated whose character ids are not a list',
    JSON.stringify({ type: 'item_updated', data: { ...GOOD_ITEM, character_ids: 'c1' } }),
  ],
];
