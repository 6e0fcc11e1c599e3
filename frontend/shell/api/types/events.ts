// Messages of the server's event stream.

import type { CharacterReference } from './characters';
import type { QueueItem } from './jobs';
import type { ConsoleLine } from './system';

export type ServerEvent =
  | { type: 'app_status'; data: { ready: boolean } }
  | { type: 'log_line'; data: ConsoleLine }
  | { type: 'character_ref_added'; data: { character_id: string; ref: CharacterReference } }
  | { type: 'output_ready'; data?: unknown }
  | { type: 'model_download_complete'; data: { name: string } }
  | { type: 'model_download_failed'; data: { name: string } }
  | { type: 'item_updated'; data: QueueItem };
