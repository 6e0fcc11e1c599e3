import { useEffect, useState, type ReactNode } from 'react';
import { controls, GalleryPicker, GenerateButton, isSubmitKey, UploadButton, panelLayout as frame } from '../../widgets';
import { outputUrl, uploadVideo } from '../../shell/api/client';
import { shownName } from '../../shell/api/uploadNames';
import { friendlyError, showToast } from '../../shell/feedback';
import { useQueueStore } from '../../shell/stores';
import { DropZone } from './DropZone';
import { useEnhanceChain } from './enhanceChainStore';
import type { FrameRate, Resolution, SlowMotion, VideoSettings } from './model/chain';
import styles from './EnhancePanel.module.css';

export interface VideoSource {
  galleryName: string | null;
  upload: { path: string; filename: string } | null;
}

/** The id jobs take: the gallery name, else the upload's file name. */
export const videoSourceId = (s: VideoSource) => s.galleryName ?? s.upload?.filename ?? null;

function Section({ title, open, children }: { title: string; open?: boolean; children: ReactNode }) {
  return (
    <details className={styles.section} open={open}>
      <summary className={styles.sectionTitle}>{title}</summary>
      <div className={frame.block}>{children}</div>
    </details>
  );
}

function Choice<V extends string>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: V;
  options: readonly { value: V; label: string }[];
  onChange: (v: V) => void;
}) {
  return (
    <div className={frame.block} role="group" aria-label={label}>
      <span className={styles.hint}>{label}</span>
      <div className={controls.buttons}>
        {options.map((o) => (
          <button
            type="button"
            key={o.value}
            aria-pressed={o.value === value}
            className={o.value === value ? `${controls.small} ${controls.active}` : controls.small}
            onClick={() => onChange(o.value)}
          >
            {o.label}
          </button>
        ))}
      </div>
    </div>
  );
}

const RESOLUTIONS: readonly { value: Resolution; label: string }[] = [
  { value: 'none', label: 'Original' },
  { value: 'HD', label: 'HD (1920 x 1080)' },
  { value: '2K', label: '2K (2560 x 1440)' },
  { value: '4K', label: '4K (3840 x 2160)' },
];
const FRAME_RATES: readonly { value: FrameRate; label: string }[] = [
  { value: 'original', label: 'Original' },
  ...(['30', '60', '90', '120', '240'] as const).map((v) => ({ value: v, label: `${v} FPS` })),
];
const SLOW_MOTIONS: readonly { value: SlowMotion; label: string }[] = [
  { value: 'none', label: 'None' },
  ...(['2x', '4x', '6x', '8x', '10x'] as const).map((v) => ({ value: v, label: v })),
];

export interface VideoEnhanceProps {
  source: VideoSource;
  onSource(source: VideoSource): void;
  settings: VideoSettings;
  onSettings(settings: VideoSettings): void;
}

export function VideoEnhance({ source, onSource, settings, onSettings }: VideoEnhanceProps) {
  const outputs = useQueueStore((s) => s.outputs);
  const running = useEnhanceChain((s) => s.running);
  const start = useEnhanceChain((s) => s.start);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [uploading, setUploading] = useState(false);
  const id = videoSourceId(source);
  const set = (patch: Partial<VideoSettings>) => onSettings({ ...settings, ...patch });
  // The source goes with this side, so the chain's comparison does too; its jobs run on.
  useEffect(() => () => useEnhanceChain.getState().leave(), []);

  const upload = async (file: File) => {
    setUploading(true);
    try {
      const { path, filename } = await uploadVideo(file);
      onSource({ galleryName: null, upload: { path, filename } });
      showToast('Video uploaded', 'success');
    } catch (err) {
      showToast(friendlyError(err, 'Upload'), 'error');
    } finally {
      setUploading(false);
    }
  };
  const label = running ? 'Processing…' : 'Generate';
  const countedLabel = running ? undefined : (badge: string) => `Generate · ${badge}`;
  const generate = () => id && !running && void start(settings, id);

  return (
    // Ctrl+Enter anywhere in the panel generates, as in the composers with a prompt.
    <div
      className={styles.keys}
      onKeyDown={(e) => {
        if (!isSubmitKey(e)) return;
        e.preventDefault();
        generate();
      }}
    >
      <div className={frame.block}>
        <span className={controls.heading}>Source Video</span>
        <div className={controls.buttons}>
          <button
            type="button"
            className={controls.small}
            onClick={() => {
              void useQueueStore
                .getState()
                .refreshOutputs()
                .catch(() => undefined);
              setPickerOpen(true);
            }}
          >
            From Gallery
          </button>
          <UploadButton accept="video/*" uploading={uploading} onFile={(f) => void upload(f)} testId="enhance-video-file" />
        </div>
        <DropZone
          accept="video"
          onFile={(f) => {
            onSource({ ...source, galleryName: null });
            void upload(f);
          }}
        >
          Drop a video here to upload
        </DropZone>
        {id && (
          <div className={frame.row} data-testid="enhance-video-source">
            <video className={styles.clipThumb} src={`${outputUrl(id)}#t=0.1`} muted preload="metadata" />
            <span className={styles.hint}>{shownName(id)}</span>
          </div>
        )}
      </div>

      <Section title="Enhance" open>
        <Choice
          label="Enhance mode"
          value={settings.mode}
          options={[
            { value: 'creative', label: 'Creative' },
            { value: 'fidelity', label: 'Fidelity' },
          ]}
          onChange={(mode) => set({ mode })}
        />
        <p className={styles.hint}>
          {settings.mode === 'creative' ? 'Hallucinate new detail with AI (SeedVR2)' : 'Sharpen and clean artifacts (RTX SR)'}
        </p>
        {settings.mode === 'creative' ? (
          <Choice
            label="Strength"
            value={settings.creativeStrength}
            options={[
              { value: 'subtle', label: 'Subtle' },
              { value: 'strong', label: 'Strong' },
            ]}
            onChange={(creativeStrength) => set({ creativeStrength })}
          />
        ) : (
          <Choice
            label="Quality"
            value={settings.fidelityQuality}
            options={[
              { value: 'precise', label: 'Precise' },
              { value: 'strong', label: 'Strong' },
            ]}
            onChange={(fidelityQuality) => set({ fidelityQuality })}
          />
        )}
      </Section>
      <Section title="Upscale">
        <Choice
          label="Output resolution"
          value={settings.resolution}
          options={RESOLUTIONS}
          onChange={(resolution) => set({ resolution })}
        />
      </Section>
      <Section title="Frame Interpolation">
        <Choice label="Output frame rate" value={settings.frameRate} options={FRAME_RATES} onChange={(frameRate) => set({ frameRate })} />
        <Choice label="Slow motion" value={settings.slowMotion} options={SLOW_MOTIONS} onChange={(slowMotion) => set({ slowMotion })} />
      </Section>

      <div className={frame.foot}>
        <GenerateButton label={label} counted={countedLabel} disabled={!id || running} onClick={generate} height={44} />
      </div>

      <GalleryPicker
        open={pickerOpen}
        title="Select Video"
        items={outputs.filter((o) => o.type === 'video')}
        mediaType="video"
        selectedFilename={source.galleryName}
        emptyMessage="No videos in gallery yet"
        onSelect={(item) => onSource({ ...source, galleryName: item.filename })}
        onClose={() => setPickerOpen(false)}
      />
    </div>
  );
}
