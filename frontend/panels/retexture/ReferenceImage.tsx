import { useState } from 'react';
import { controls, galleryPickerPageSize, UploadButton, panelLayout as frame } from '../../widgets';
import { outputUrl, uploadImage } from '../../shell/api/client';
import { friendlyError, showToast } from '../../shell/feedback';
import { generationsPath, localPreview } from '../../shell/media';
import { checkPictureFile } from '../../shell/pictureFile';
import { useQueueStore } from '../../shell/stores';
import styles from './RetexturePanel.module.css';

export interface Reference {
  path: string;
  preview: string;
}

/** The contextual edit's optional reference image, uploaded or from the gallery. */
export function ReferenceImage({ value, onChange }: { value: Reference | null; onChange(value: Reference | null): void }) {
  const outputs = useQueueStore((s) => s.outputs);
  const [tab, setTab] = useState<'upload' | 'gallery'>('upload');
  const [shown, setShown] = useState(galleryPickerPageSize);
  const [uploading, setUploading] = useState(false);
  const images = outputs.filter((o) => o.type === 'image');

  const upload = async (file: File) => {
    setUploading(true);
    try {
      await checkPictureFile(file);
      const { path } = await uploadImage(file);
      onChange({ path, preview: localPreview(file) });
    } catch (err) {
      showToast(friendlyError(err, 'Upload'), 'error');
    } finally {
      setUploading(false);
    }
  };

  return (
    <div className={frame.block}>
      <span className={controls.heading}>
        Reference Image <span className={styles.hint}>optional</span>
      </span>
      {value ? (
        <>
          <img className={styles.thumb} src={value.preview} alt="Reference" />
          <button type="button" className={controls.small} onClick={() => onChange(null)}>
            Remove
          </button>
        </>
      ) : (
        <>
          <div className={frame.segmented}>
            {(['upload', 'gallery'] as const).map((t) => (
              <button
                type="button"
                key={t}
                className={tab === t ? `${frame.segment} ${frame.segmentOn}` : frame.segment}
                onClick={() => setTab(t)}
              >
                {t === 'upload' ? 'Upload' : 'Gallery'}
              </button>
            ))}
          </div>
          {tab === 'upload' ? (
            <UploadButton accept="image/*" uploading={uploading} onFile={(f) => void upload(f)} testId="reference-file">
              Choose Reference Image
            </UploadButton>
          ) : images.length === 0 ? (
            <p className={styles.hint}>No image outputs available</p>
          ) : (
            <>
              <div className={styles.images}>
                {images.slice(0, shown).map((o) => (
                  <button
                    type="button"
                    key={o.filename}
                    title={o.filename}
                    className={styles.imageTile}
                    onClick={() => onChange({ path: generationsPath(o.filename), preview: outputUrl(o.filename) })}
                  >
                    <img src={outputUrl(o.filename)} alt={o.filename} loading="lazy" />
                  </button>
                ))}
              </div>
              {images.length > shown && (
                <button type="button" className={controls.small} onClick={() => setShown((n) => n + galleryPickerPageSize)}>
                  Load more
                </button>
              )}
            </>
          )}
        </>
      )}
    </div>
  );
}
