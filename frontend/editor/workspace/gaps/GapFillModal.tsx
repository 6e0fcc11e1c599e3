import { useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../../shell/feedback/friendlyError';
import { Modal } from '../../../shell/dialogs';
import { generateGapClip, localMediaUrl, suggestGapPrompt } from '../../editorClient';
import type { TimelineGap } from '../../model';
import { useEditorStore } from '../../store/editorStore';
import { formatGapTime, gapModes, gapPlacement, generateBody, suggestBody, type GapMode } from './gapRules';
import styles from './GapFillModal.module.css';

function Neighbour({ clipId, side }: { clipId: string | undefined; side: 'Before' | 'After' }) {
  const asset = useEditorStore((s) => {
    const clip = s.clips.find((c) => c.id === clipId);
    return clip ? (s.assets.find((a) => a.id === clip.assetId) ?? null) : undefined;
  });
  const edge = side === 'Before' ? 'Start' : 'End';
  const picture = asset ? asset.thumbnail || asset.path : '';
  // A video without a thumbnail shows its own first frame; an <img> of it would be broken.
  const moving = !!asset && !asset.thumbnail && asset.type === 'video';
  return (
    <div className={styles.card}>
      {moving ? (
        <video src={localMediaUrl(picture)} muted preload="metadata" aria-label={side} />
      ) : picture ? (
        <img src={localMediaUrl(picture)} alt={side} />
      ) : (
        <div className={styles.noThumb}>{asset === undefined ? edge : 'No thumb'}</div>
      )}
      <span>{asset === undefined ? edge : asset?.name || 'Clip'}</span>
    </div>
  );
}

export function GapFillModal({ open, gap, onClose }: { open: boolean; gap: TimelineGap | null; onClose: () => void }) {
  if (!open || !gap) return null;
  // A new gap starts a fresh form: prompt, mode, error and flags as at first.
  return <GapForm key={`${gap.trackId}:${gap.start}:${gap.end}`} gap={gap} onClose={onClose} />;
}

function GapForm({ gap, onClose }: { gap: TimelineGap; onClose: () => void }) {
  const trackName = useEditorStore((s) => s.tracks.find((t) => t.id === gap.trackId)?.name ?? gap.trackId);
  const [prompt, setPrompt] = useState('');
  const [mode, setMode] = useState<GapMode>('text-to-video');
  const [error, setError] = useState<string | null>(null);
  const [suggesting, setSuggesting] = useState(false);
  const [generating, setGenerating] = useState(false);
  const field = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    const focus = setTimeout(() => field.current?.focus(), 60);
    return () => clearTimeout(focus);
  }, []);

  const length = gap.end - gap.start;

  const suggest = async () => {
    if (suggesting) return;
    setSuggesting(true);
    setError(null);
    try {
      const s = useEditorStore.getState();
      const answer = await suggestGapPrompt(suggestBody(gap, prompt, s.clips, s.assets));
      if (answer.prompt) setPrompt(answer.prompt);
    } catch (e) {
      setError(errorMessage(e) || 'Failed to get suggestion');
    } finally {
      setSuggesting(false);
    }
  };

  const generate = async () => {
    if (generating || !prompt.trim()) return;
    setGenerating(true);
    setError(null);
    try {
      const s = useEditorStore.getState();
      const answer = await generateGapClip(generateBody(gap, prompt, mode, s.currentProjectId));
      const placement = gapPlacement(answer, gap, mode, useEditorStore.getState().tracks);
      if (placement && 'error' in placement) setError(placement.error);
      else if (placement) {
        useEditorStore.getState().addClipFromAsset(placement.item, placement.trackId, placement.start);
        onClose();
      }
    } catch (e) {
      setError(errorMessage(e) || 'Generation failed');
    } finally {
      setGenerating(false);
    }
  };

  return (
    <Modal open onClose={onClose} title="Fill Gap">
      <div className={styles.body} data-testid="gap-modal">
        <dl className={styles.facts}>
          <dt>Track</dt>
          <dd>{trackName}</dd>
          <dt>Start</dt>
          <dd>{formatGapTime(gap.start)}</dd>
          <dt>End</dt>
          <dd>{formatGapTime(gap.end)}</dd>
          <dt>Duration</dt>
          <dd>{formatGapTime(length)}</dd>
        </dl>
        <div className={styles.row}>
          <Neighbour clipId={gap.beforeClipId} side="Before" />
          <span>→</span>
          <div className={styles.gap}>
            {formatGapTime(length)}
            <br />
            Gap
          </div>
          <span>→</span>
          <Neighbour clipId={gap.afterClipId} side="After" />
        </div>
        <textarea
          ref={field}
          className={styles.prompt}
          placeholder="Describe what to generate for this gap..."
          value={prompt}
          onChange={(e) => setPrompt(e.target.value)}
        />
        <div className={styles.modes}>
          {gapModes.map(([value, label]) => (
            <button
              key={value}
              type="button"
              aria-pressed={mode === value}
              className={mode === value ? styles.modeActive : styles.mode}
              onClick={() => setMode(value)}
            >
              {label}
            </button>
          ))}
        </div>
        {error && <p className={styles.error}>{error}</p>}
        <div className={styles.actions}>
          <button type="button" disabled={suggesting} onClick={() => void suggest()}>
            {suggesting ? 'Thinking...' : '★ Suggest'}
          </button>
          <button type="button" className={styles.primary} disabled={generating || !prompt.trim()} onClick={() => void generate()}>
            {generating ? 'Generating...' : 'Generate'}
          </button>
        </div>
      </div>
    </Modal>
  );
}
