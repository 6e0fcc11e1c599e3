// What each mode does with an output handed to it by "Send to": fill its own store, then
// switch to it. Only the receivers of built panels are registered; the others join the
// list as their panels land.
import type { SendRoute } from '../canvas/model/routes';
import { registerReceiver, type Receiver } from '../canvas/sendTo';
import type { SoundState } from '../panels/sound/soundStore';
import { useUiStore, type UiState } from '../shell/stores';

export interface ReceiverStores {
  ui: Pick<UiState, 'setMode' | 'setReusePayload' | 'selectOutput' | 'setQuimbelSubMode' | 'setQuimbelSourceFilename'>;
  loadRetouchImage(filename: string): void;
  sound: Pick<SoundState, 'setFoleyVideo' | 'setSubMode'>;
}

export function receivers({ ui, loadRetouchImage, sound }: ReceiverStores): Record<SendRoute, Receiver> {
  return {
    animate: (name) => {
      ui.setReusePayload({ prompt: '', mode: 'video', source_filename: name });
      ui.setMode('video');
    },
    retouch: (name) => {
      loadRetouchImage(name);
      ui.setMode('brisquel');
    },
    enhance: (name, kind) => {
      ui.setQuimbelSubMode(kind === 'video' ? 'video' : 'image');
      ui.setQuimbelSourceFilename(name);
      ui.setMode('quimbel');
    },
    retexture: (name) => {
      // setMode clears the selection, so the output is selected after the switch.
      ui.setMode('velunt');
      ui.selectOutput(name);
    },
    videoToAudio: (name) => {
      sound.setFoleyVideo(`generations/${name}`, name);
      sound.setSubMode('foley');
      ui.setMode('harnoval');
    },
  };
}

/** The routes whose receiving panel takes the hand-over in this build. */
export const BUILT_RECEIVERS: readonly SendRoute[] = ['animate', 'retexture', 'videoToAudio', 'enhance', 'retouch'];

const soundStore = () => import('../panels/sound/soundStore').then(({ useSoundStore }) => useSoundStore.getState());

export function registerReceivers(): void {
  const all = receivers({
    ui: useUiStore.getState(),
    // A failed load keeps the picture there was and shows why in the editor.
    loadRetouchImage: (name) =>
      void import('../retouch/store')
        .then(({ useRetouchStore }) => useRetouchStore.getState().loadFromFilename(name))
        .catch(() => undefined),
    // The sound store comes with the sound panel; the panel shows what it is handed once both are in.
    sound: {
      setFoleyVideo: (path, name) => void soundStore().then((s) => s.setFoleyVideo(path, name)),
      setSubMode: (mode) => void soundStore().then((s) => s.setSubMode(mode)),
    },
  });
  for (const route of BUILT_RECEIVERS) registerReceiver(route, all[route]);
}
