// Messages of the server's event stream.

import type { CharacterReference } from './characters';
import type { QueueItem } from './jobs';
import type { ConsoleLine } from './system';

/** `key` names the inventory row; a server that leaves it out still gets its toast. */
export interface ModelDownloadEvent {
  name: string;
  key?: string;
}

export type ServerEvent =
  | { type: 'app_status'; data: { ready: boolean } }
  | { type: 'log_line'; data: ConsoleLine }
  | { type: 'character_ref_added'; data: { character_id: string; ref: CharacterReference } }
  | { type: 'output_ready'; data?: unknown }
  | { type: 'model_download_progress'; data: Required<ModelDownloadEvent> & { percent: number } }
  | { type: 'model_download_complete'; data: ModelDownloadEvent }
  | { type: 'model_download_failed'; data: ModelDownloadEvent }
  | { type: 'item_updated'; data: QueueItem };
