// What reaches the restyle panel from outside: a video selected on the canvas or in the
// gallery (also "Send to Retexture") and a video dropped on the canvas. A store
// subscription sees every hand-over, also of the file already selected: "Send to" clears
// the selection before it sets it again.
import { useEffect } from 'react';
import type { StoredUpload } from '../../widgets';
import { mediaKindOfName } from '../../shell/media';
import { useUiStore } from '../../shell/stores';
import { useRetextureInbox } from './retextureInbox';

export interface HandOverTargets {
  takeGallery(name: string): void;
  takeUpload(upload: StoredUpload): void;
}

export function useRetextureHandOver({ takeGallery, takeUpload }: HandOverTargets): void {
  useEffect(() => {
    const takeSelected = (name: string | null) => {
      if (name && mediaKindOfName(name) === 'video') takeGallery(name);
    };
    const takeDropped = () => {
      const dropped = useRetextureInbox.getState().take();
      if (dropped) takeUpload(dropped);
    };
    takeSelected(useUiStore.getState().selectedOutputFilename);
    takeDropped();
    const offUi = useUiStore.subscribe((state, prev) => {
      if (state.selectedOutputFilename !== prev.selectedOutputFilename) takeSelected(state.selectedOutputFilename);
    });
    const offInbox = useRetextureInbox.subscribe((state) => {
      if (state.dropped) takeDropped();
    });
    return () => {
      offUi();
      offInbox();
    };
  }, [takeGallery, takeUpload]);
}
