// The server's sound lists, loaded each time the panel mounts; a list that fails stays as it was.
import * as client from '../../shell/api/client';
import type { SoundState } from './soundStore';

type ListClient = Pick<typeof client, 'fetchMusicGenres' | 'fetchMusicLanguages' | 'fetchSoundModels' | 'fetchVoiceSpeakers'>;
type ListSetters = Pick<
  SoundState,
  'setGenres' | 'setLanguages' | 'setModelStatus' | 'setVoiceSpeakers' | 'setVoiceLanguages' | 'setSavedVoices' | 'setVoicePresets'
>;

export function loadSoundLists(store: ListSetters, api: ListClient = client): Promise<unknown> {
  const ignore = () => undefined;
  return Promise.all([
    api.fetchMusicGenres().then((a) => store.setGenres(a.genres), ignore),
    api.fetchMusicLanguages().then((a) => store.setLanguages(a.languages), ignore),
    api.fetchSoundModels().then((a) => store.setModelStatus(a), ignore),
    api.fetchVoiceSpeakers().then((a) => {
      store.setVoiceSpeakers(a.speakers);
      store.setVoiceLanguages(a.languages);
      store.setSavedVoices(a.saved_voices ?? []);
      store.setVoicePresets(a.voice_presets ?? []);
    }, ignore),
  ]);
}
