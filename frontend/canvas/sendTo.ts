// The routes that hand one output to another mode. They make no server calls of
// their own: each fills the receiving store, then switches the mode.
import type { OutputRecord } from '../shell/api/types';
import { useSettingsStore, useUiStore, type UiState } from '../shell/stores';
import { useSoundStore, type SoundState } from '../panels/soundStore';
import type { MediaKind } from './model/media';
import type { SendRoute } from './model/routes';

export interface RouteStores {
  ui: Pick<UiState, 'setMode' | 'setReusePayload' | 'selectOutput' | 'setQuimbelSubMode' | 'setQuimbelSourceFilename'>;
  setEnhancePrompt(on: boolean): void;
  loadRetouchImage(filename: string): void;
  sound: Pick<SoundState, 'setFoleyVideo' | 'setSubMode'>;
}

function liveStores(): RouteStores {
  return {
    ui: useUiStore.getState(),
    setEnhancePrompt: (on) => useSettingsStore.getState().setEnhancePrompt(on),
    loadRetouchImage: () => {
      throw new Error('The retouch editor is not part of this build');
    },
    sound: useSoundStore.getState(),
  };
}

export function sendTo(route: SendRoute, name: string, kind: MediaKind, stores: RouteStores = liveStores()): void {
  const { ui } = stores;
  switch (route) {
    case 'animate':
      ui.setReusePayload({ prompt: '', mode: 'video', source_filename: name });
      ui.setMode('video');
      return;
    case 'retouch':
      stores.loadRetouchImage(name);
      ui.setMode('brisquel');
      return;
    case 'enhance':
      ui.setQuimbelSubMode(kind === 'video' ? 'video' : 'image');
      ui.setQuimbelSourceFilename(name);
      ui.setMode('quimbel');
      return;
    case 'retexture':
      // setMode clears the selection, so the output is selected after the switch.
      ui.setMode('velunt');
      ui.selectOutput(name);
      return;
    case 'videoToAudio':
      stores.sound.setFoleyVideo(`generations/${name}`, name);
      stores.sound.setSubMode('foley');
      ui.setMode('harnoval');
      return;
  }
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
