import { useState } from 'react';
import { lastPathComponent } from '../../model';
import { localMediaUrl } from '../../editorClient';
import { useEditorStore } from '../../store/editorStore';
import { formatMediaDuration } from '../pool/mediaGroups';
import { applyReorder, reorderedStarts, stripClips } from './stripOrder';
import styles from './StoryboardStrip.module.css';

const editor = () => useEditorStore.getState();

export function StoryboardStrip({ onInsertAtGap }: { onInsertAtGap: (time: number, trackId: string) => void }) {
  const v1Index = useEditorStore((s) => s.tracks.findIndex((t) => t.name === 'V1'));
  const v1 = useEditorStore((s) => s.tracks[v1Index]);
  const clips = useEditorStore((s) => s.clips);
  const assets = useEditorStore((s) => s.assets);
  const selected = useEditorStore((s) => s.selectedClipIds);
  const [dragging, setDragging] = useState<string | null>(null);
  const [over, setOver] = useState<number | null>(null);
  if (!v1) return null;
  const strip = stripClips(clips, v1Index);
  const insert = (time: number, title = 'Insert clip here') => (
    <button type="button" className={styles.insert} title={title} onClick={() => onInsertAtGap(time, v1.id)}>
      +
    </button>
  );
  const drop = (target: number, id: string) => {
    setOver(null);
    setDragging(null);
    const starts = reorderedStarts(strip, id, target);
    if (starts) applyReorder(editor, v1Index, starts);
  };
  if (strip.length === 0) return <div className={styles.strip}>{insert(0, 'Insert first clip')}</div>;
  return (
    <div
      className={styles.strip}
      data-testid="storyboard-strip"
      onDragLeave={(e) => !e.currentTarget.contains(e.relatedTarget as Node) && setOver(null)}
    >
      {insert(0)}
      {strip.map((clip, i) => {
        const asset = assets.find((a) => a.id === clip.assetId);
        const name = asset?.name || lastPathComponent(clip.sourcePath) || 'Untitled';
        const picture = asset ? localMediaUrl(asset.thumbnail || asset.path) : null;
        return (
          <div key={clip.id} className={styles.slot}>
            {over === i && <span className={styles.marker} />}
            <div
              draggable
              title={name}
              data-strip-card={name}
              className={`${styles.card} ${selected.has(clip.id) ? styles.selected : ''} ${dragging === clip.id ? styles.dragging : ''}`}
              onClick={(e) => {
                editor().selectClip(clip.id, e.ctrlKey || e.metaKey);
                editor().setInspectedClip(clip.id);
              }}
              onDragStart={(e) => {
                e.dataTransfer.setData('text/plain', clip.id);
                e.dataTransfer.effectAllowed = 'move';
                setDragging(clip.id);
              }}
              onDragEnd={() => setDragging(null)}
              onDragOver={(e) => {
                e.preventDefault();
                setOver(i);
              }}
              onDrop={(e) => {
                e.preventDefault();
                drop(i, e.dataTransfer.getData('text/plain'));
              }}
            >
              <div className={styles.thumb}>
                {picture &&
                  (clip.type === 'video' ? (
                    <video src={picture} muted preload="metadata" />
                  ) : (
                    <img src={picture} loading="lazy" alt="" draggable={false} />
                  ))}
                <span className={styles.badge}>{formatMediaDuration(clip.duration)}</span>
              </div>
              <span className={styles.name}>{name}</span>
            </div>
            {insert(clip.startTime + clip.duration)}
          </div>
        );
      })}
    </div>
  );
}
