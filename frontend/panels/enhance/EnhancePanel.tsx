import { useEffect, useState } from 'react';
import { mediaKindOfName } from '../../shell/media';
import { useUiStore } from '../../shell/stores';
import type { QuimbelSubMode } from '../../shell/stores/uiStore';
import { useEnhanceChain } from './enhanceChainStore';
import { EnhanceGuide } from './EnhanceGuide';
import { ImageEnhance } from './ImageEnhance';
import { DEFAULT_VIDEO_SETTINGS, type VideoSettings } from './model/chain';
import { useImageEnhance } from './useImageEnhance';
import { VideoEnhance, type VideoSource } from './VideoEnhance';
import { panelLayout as frame } from '../../widgets';

/** The composer of the mode "quimbel": enhance and upscale pictures, chain video jobs. */
export function EnhancePanel() {
  const subMode = useUiStore((s) => s.quimbelSubMode);
  const image = useImageEnhance();
  const [videoSource, setVideoSource] = useState<VideoSource>({ galleryName: null, upload: null });
  const [settings, setSettings] = useState<VideoSettings>(DEFAULT_VIDEO_SETTINGS);

  const { clearHistory, pickGallery } = image;
  const switchTo = (next: QuimbelSubMode) => {
    useUiStore.getState().setQuimbelSubMode(next);
    clearHistory();
  };

  // Every hand-over starts afresh: an old comparison, or one still to come, belongs to another source.
  useEffect(() => {
    const take = (name: string | null) => {
      if (!name) return;
      const ui = useUiStore.getState();
      ui.setQuimbelSourceFilename(null);
      useEnhanceChain.getState().forgetComparison();
      clearHistory();
      if (mediaKindOfName(name) === 'video') {
        ui.setQuimbelSubMode('video');
        setVideoSource({ galleryName: name, upload: null });
      } else {
        ui.setQuimbelSubMode('image');
        pickGallery(name);
      }
    };
    take(useUiStore.getState().quimbelSourceFilename);
    return useUiStore.subscribe((state, prev) => {
      if (state.quimbelSourceFilename !== prev.quimbelSourceFilename) take(state.quimbelSourceFilename);
    });
  }, [clearHistory, pickGallery]);

  return (
    <div className={frame.panel} data-testid="enhance-panel">
      <EnhanceGuide />
      <div className={frame.segmented} role="tablist">
        {(['image', 'video'] as const).map((m) => (
          <button
            type="button"
            key={m}
            role="tab"
            aria-selected={subMode === m}
            className={subMode === m ? `${frame.segment} ${frame.segmentOn}` : frame.segment}
            onClick={() => switchTo(m)}
          >
            {m === 'image' ? 'Image' : 'Video'}
          </button>
        ))}
      </div>
      {subMode === 'image' ? (
        <ImageEnhance image={image} />
      ) : (
        <VideoEnhance source={videoSource} onSource={setVideoSource} settings={settings} onSettings={setSettings} />
      )}
    </div>
  );
}
