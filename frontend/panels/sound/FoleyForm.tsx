import type { KeyboardEvent } from 'react';
import { controls, TrimModal, TrimRow, UploadButton, panelLayout as frame } from '../../widgets';
import { outputUrl } from '../../shell/api/client';
import { useQueueStore } from '../../shell/stores';
import { foleyMaxClipSeconds } from './model/soundOptions';
import { useSoundStore } from './soundStore';
import type { FoleySource } from './useFoleySource';
import { VideoTiles } from './VideoTiles';
import styles from './SoundPanel.module.css';

export function FoleyForm({ source, onKeyDown }: { source: FoleySource; onKeyDown: (e: KeyboardEvent) => void }) {
  const outputs = useQueueStore((s) => s.outputs);
  const foleyPrompt = useSoundStore((s) => s.foleyPrompt);
  const setFoleyPrompt = useSoundStore((s) => s.setFoleyPrompt);
  const videos = outputs.filter((o) => o.type === 'video');
  const { dialog } = source.trimDialog;

  return (
    <>
      <div className={frame.block}>
        <span className={controls.heading}>Video Source</span>
        <div className={frame.segmented}>
          {(['gallery', 'upload'] as const).map((k) => (
            <button
              type="button"
              key={k}
              className={source.kind === k ? `${frame.segment} ${frame.segmentOn}` : frame.segment}
              onClick={() => source.setKind(k)}
            >
              {k === 'gallery' ? 'Gallery' : 'Upload'}
            </button>
          ))}
        </div>
        {source.kind === 'gallery' ? (
          <VideoTiles videos={videos} selected={source.galleryName} onPress={source.press} />
        ) : (
          <>
            <UploadButton
              accept="video/*"
              uploading={source.uploading}
              onFile={(f) => void source.uploadFile(f)}
              testId="foley-file"
              className={styles.small}
            >
              Choose Video File
            </UploadButton>
            {source.upload && <video className={styles.preview} src={outputUrl(source.upload.name)} controls muted preload="metadata" />}
          </>
        )}
        {source.target && <TrimRow trim={source.trim} onEdit={() => void source.openTrim()} />}
      </div>

      <div className={frame.block}>
        <span className={controls.heading}>Prompt (optional)</span>
        <textarea
          className={styles.textarea}
          aria-label="Prompt (optional)"
          placeholder="Describe the sounds you want (e.g. footsteps on gravel, thunder rumbling)..."
          value={foleyPrompt}
          onChange={(e) => setFoleyPrompt(e.target.value)}
          onKeyDown={onKeyDown}
        />
      </div>

      <TrimModal
        open={dialog.open}
        videoDuration={dialog.duration}
        videoUrl={dialog.url}
        maxClip={foleyMaxClipSeconds}
        minDuration={1}
        title="Trim for Audio Generation"
        onConfirm={source.confirmTrim}
        onCancel={source.trimDialog.close}
      />
    </>
  );
}
