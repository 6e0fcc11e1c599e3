// The routes that hand one output to another mode. They make no server calls of their
// own. Each "Send to" receiver is registered by the composition root for a mode whose
// panel takes the hand-over: it fills that mode's store, then switches to it. The canvas
// reaches into no store of another feature.
import type { OutputRecord } from '../shell/api/types';
import { useSettingsStore, useUiStore, type UiState } from '../shell/stores';
import type { MediaKind } from './model/media';
import type { SendRoute } from './model/routes';

export type Receiver = (name: string, kind: MediaKind) => void;

const receivers = new Map<SendRoute, Receiver>();

/** Returns the call that takes the receiver away again. */
export function registerReceiver(route: SendRoute, receive: Receiver): () => void {
  receivers.set(route, receive);
  return () => {
    if (receivers.get(route) === receive) receivers.delete(route);
  };
}

export const hasReceiver = (route: SendRoute) => receivers.has(route);

export function sendTo(route: SendRoute, name: string, kind: MediaKind): void {
  const receive = receivers.get(route);
  if (!receive) throw new Error(`Nothing receives "${route}" in this build`);
  receive(name, kind);
}

export interface RouteStores {
  ui: Pick<UiState, 'setMode' | 'setReusePayload'>;
  setEnhancePrompt(on: boolean): void;
}

function liveStores(): RouteStores {
  return {
    ui: useUiStore.getState(),
    setEnhancePrompt: (on) => useSettingsStore.getState().setEnhancePrompt(on),
  };
}

const reuseMode = (record: Pick<OutputRecord, 'mode'>) => (record.mode === 'video' ? 'video' : 'image');

export function reusePrompt(record: Pick<OutputRecord, 'mode' | 'prompt'>, stores: RouteStores = liveStores()): void {
  const mode = reuseMode(record);
  stores.ui.setReusePayload({ prompt: record.prompt ?? '', mode });
  stores.ui.setMode(mode);
}

/** Also switches the persisted prompt-enhancement setting to match the record. */
export function reuseAll(
  record: Pick<OutputRecord, 'mode' | 'prompt' | 'style' | 'aspect_ratio' | 'enhanced_prompt'>,
  stores: RouteStores = liveStores(),
): void {
  const mode = reuseMode(record);
  const enhance = !!record.enhanced_prompt;
  stores.setEnhancePrompt(enhance);
  stores.ui.setReusePayload({ prompt: record.prompt ?? '', style: record.style, aspect_ratio: record.aspect_ratio, enhance, mode });
  stores.ui.setMode(mode);
}
