import { useState } from 'react';
import { controls, GalleryPicker, UploadButton, RangeSlider, panelLayout as frame } from '../../widgets';
import { useQueueStore } from '../../shell/stores';
import { DropZone } from './DropZone';
import { canRedo, canUndo } from './model/history';
import { strengthPresets } from './model/strength';
import type { ImageEnhance as ImageState, UpscaleTarget } from './useImageEnhance';
import styles from './EnhancePanel.module.css';

const UPSCALES: readonly { target: UpscaleTarget; title: string }[] = [
  { target: 'HD', title: '1920px' },
  { target: '2K', title: '2560px' },
  { target: '4K', title: '3840px' },
];

export function ImageEnhance({ image }: { image: ImageState }) {
  const outputs = useQueueStore((s) => s.outputs);
  const [pickerOpen, setPickerOpen] = useState(false);
  const openPicker = () => {
    void useQueueStore
      .getState()
      .refreshOutputs()
      .catch(() => undefined);
    setPickerOpen(true);
  };

  return (
    <>
      <div className={frame.block}>
        <span className={controls.heading}>Source Image</span>
        <div className={controls.buttons}>
          <button type="button" className={controls.small} onClick={openPicker}>
            From Gallery
          </button>
          <UploadButton accept="image/*" uploading={image.uploading} onFile={(f) => void image.uploadFile(f)} testId="enhance-image-file" />
        </div>
        <DropZone accept="image" onFile={(f) => void image.uploadFile(f)}>
          Drop an image here to upload
        </DropZone>
        {image.sourceUrl && (
          <div className={frame.row} data-testid="enhance-image-source">
            <img className={styles.thumb} src={image.sourceUrl} alt="" />
            <span className={styles.hint}>{image.sourceName}</span>
          </div>
        )}
      </div>

      <div className={frame.block}>
        <RangeSlider
          label="Enhance strength"
          shown={String(image.strength)}
          min={0}
          max={10}
          step={1}
          value={image.strength}
          onChange={image.setStrength}
        />
        <div className={controls.buttons}>
          {strengthPresets.map((p) => (
            <button
              type="button"
              key={p.label}
              title={p.title}
              aria-pressed={image.strength === p.value}
              className={image.strength === p.value ? `${controls.small} ${controls.active}` : controls.small}
              onClick={() => image.setStrength(p.value)}
            >
              {p.label}
            </button>
          ))}
        </div>
        <button type="button" className={styles.action} disabled={!image.hasSource || image.busy} onClick={() => void image.enhance()}>
          {image.enhancing ? 'Enhancing…' : 'Enhance Details'}
        </button>
        {image.enhanceError && <p className={styles.error}>{image.enhanceError}</p>}
      </div>

      <div className={frame.block}>
        <span className={controls.heading}>Upscale</span>
        <div className={controls.buttons}>
          {UPSCALES.map((u) => (
            <button
              type="button"
              key={u.target}
              title={u.title}
              className={controls.small}
              disabled={!image.hasSource || image.busy}
              onClick={() => void image.upscale(u.target)}
            >
              {image.upscaling === u.target ? '…' : u.target}
            </button>
          ))}
        </div>
        {image.upscaleError && <p className={styles.error}>{image.upscaleError}</p>}
      </div>

      <div className={controls.buttons}>
        <button type="button" className={controls.small} disabled={!canUndo(image.history)} onClick={image.undo}>
          Undo
        </button>
        <button type="button" className={controls.small} disabled={!canRedo(image.history)} onClick={image.redo}>
          Redo
        </button>
      </div>

      <GalleryPicker
        open={pickerOpen}
        title="Select Image"
        items={outputs.filter((o) => o.type === 'image')}
        mediaType="image"
        selectedFilename={image.galleryName}
        emptyMessage="No images in gallery yet"
        onSelect={(item) => image.pickGallery(item.filename)}
        onClose={() => setPickerOpen(false)}
      />
    </>
  );
}
