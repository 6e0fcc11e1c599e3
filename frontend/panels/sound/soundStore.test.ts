import { describe, expect, it } from 'vitest';
import { createSoundStore } from './soundStore';

const voice = (id: string, name = id) => ({ id, name, type: 'clone' as const });

describe('sound store', () => {
  it('keeps saved voices newest first; rename and remove touch only their id', () => {
    const store = createSoundStore();
    const s = () => store.getState();
    s().setSavedVoices([voice('a')]);
    s().addSavedVoice(voice('b'));
    s().renameSavedVoice('a', 'Alice');
    s().renameSavedVoice('missing', 'Nobody');
    expect(s().savedVoices.map((v) => `${v.id}:${v.name}`)).toEqual(['b:b', 'a:Alice']);
    s().removeSavedVoice('b');
    expect(s().savedVoices.map((v) => v.id)).toEqual(['a']);
  });

  it('sets paired values together and plain fields by their own setter', () => {
    const store = createSoundStore();
    store.getState().setFoleyVideo('generations/c.mp4', 'c.mp4');
    store.getState().setVoiceReferenceAudio('uploads/r.webm', 'Mic recording');
    store.getState().setLyrics('[Chorus]');
    store.getState().setRepaintEnd(null);
    expect(store.getState()).toMatchObject({
      foleyVideoPath: 'generations/c.mp4',
      foleyVideoName: 'c.mp4',
      voiceReferenceAudioPath: 'uploads/r.webm',
      voiceReferenceAudioName: 'Mic recording',
      lyrics: '[Chorus]',
      repaintEnd: null,
    });
  });
});
