// The video-to-audio source, which also takes a video sent here from the canvas or the gallery.
import { useEffect } from 'react';
import { useTrimmedVideo } from '../../widgets';
import { useSoundStore, type SoundState } from './soundStore';

/** Takes a waiting hand-over and clears it, so the same video sent again is taken again. */
export function takeFoleyHandOver(
  state: Pick<SoundState, 'foleyVideoPath' | 'foleyVideoName' | 'setFoleyVideo'>,
  take: (name: string) => void,
) {
  if (!state.foleyVideoPath || !state.foleyVideoName) return;
  const name = state.foleyVideoName;
  state.setFoleyVideo(null, null);
  take(name);
}

export function useFoleySource() {
  const source = useTrimmedVideo();
  const { takeGallery } = source;
  useEffect(() => {
    takeFoleyHandOver(useSoundStore.getState(), takeGallery);
    return useSoundStore.subscribe((state) => takeFoleyHandOver(state, takeGallery));
  }, [takeGallery]);
  return source;
}

export type FoleySource = ReturnType<typeof useFoleySource>;
