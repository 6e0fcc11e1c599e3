import { useState } from 'react';
import { errorMessage } from '../../../shell/feedback/friendlyError';
import { localMediaUrl, retakeAsset } from '../../editorClient';
import { takesOf } from '../../model';
import { useEditorStore } from '../../store/editorStore';
import { adoptNewTake, currentTakeIndex, deleteShownTake, switchTake } from './takes';
import styles from './Inspector.module.css';

const hhmm = (ms: number) => new Date(ms).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' });

export function ClipTakesPanel() {
  const clip = useEditorStore((s) => s.clips.find((c) => c.id === s.inspectedClipId) ?? null);
  const asset = useEditorStore((s) => (clip?.assetId ? (s.assets.find((a) => a.id === clip.assetId) ?? null) : null));
  const projectId = useEditorStore((s) => s.currentProjectId);
  const [typed, setTyped] = useState<{ for: string | undefined; text: string } | null>(null);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  if (!clip || !asset) return <p className={styles.note}>Select a clip to manage takes</p>;
  // The field follows the asset's prompt until the user types over it.
  const prompt = typed && typed.for === asset.prompt ? typed.text : (asset.prompt ?? '');
  const takes = takesOf(asset);
  const current = currentTakeIndex(clip, asset);

  const regenerate = async () => {
    if (busy || !prompt.trim() || !projectId) return;
    setBusy(true);
    setFailure(null);
    try {
      const answer = await retakeAsset({ asset_id: asset.id, prompt, project_id: projectId });
      if (!answer.path) throw new Error('The server sent no new take');
      adoptNewTake(useEditorStore, asset.id, { url: answer.url ?? '', path: answer.path, thumbnail: answer.thumbnail });
    } catch (error) {
      console.error('Retake failed:', error);
      setFailure(`Retake failed: ${errorMessage(error)}`);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className={styles.takesPanel} data-testid="takes-panel">
      <div className={styles.takeCards}>
        {takes.map((take, i) => (
          <button
            key={i}
            type="button"
            className={i === current ? styles.takeCardActive : styles.takeCard}
            onClick={() => switchTake(useEditorStore, asset.id, i)}
          >
            <img src={take.thumbnail ? localMediaUrl(take.thumbnail) : localMediaUrl(take.path)} alt={`Take ${i + 1}`} />
            <span>
              #{i + 1} {hhmm(take.createdAt)}
            </span>
          </button>
        ))}
      </div>
      <textarea
        className={styles.takePrompt}
        placeholder="Describe what to generate..."
        value={prompt}
        onChange={(e) => setTyped({ for: asset.prompt, text: e.target.value })}
      />
      <button type="button" className={styles.small} disabled={busy || !prompt.trim()} onClick={() => void regenerate()}>
        {busy ? 'Regenerating...' : 'Regenerate'}
      </button>
      {failure && <p className={styles.failure}>{failure}</p>}
      <button
        type="button"
        className={styles.small}
        disabled={takes.length < 2}
        onClick={() => deleteShownTake(useEditorStore, asset.id, clip)}
      >
        Delete Current Take
      </button>
    </div>
  );
}
