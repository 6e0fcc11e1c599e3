import { useEffect, useRef, useState, type DragEvent } from 'react';
import { localMediaUrl } from '../../editorClient';
import type { MediaBinItem } from '../../editorRecords';
import { useEditorStore } from '../../store/editorStore';
import { showToast } from '../../../shell/feedback';
import { importFiles } from './importFiles';
import { placeAtPlayhead } from './placeAtPlayhead';
import { MEDIA_DRAG_TYPE, formatMediaDuration, groupMedia, mediaDragPayload } from './mediaGroups';
import styles from './MediaPool.module.css';

const hasFiles = (event: DragEvent) => [...event.dataTransfer.types].includes('Files');

export function MediaPool() {
  const media = useEditorStore((s) => s.mediaBin);
  const [search, setSearch] = useState('');
  const [folded, setFolded] = useState<ReadonlySet<string>>(new Set());
  const [dragOver, setDragOver] = useState(false);
  const [dragging, setDragging] = useState<string | null>(null);
  const picker = useRef<HTMLInputElement>(null);

  useEffect(() => {
    void useEditorStore.getState().refreshMediaBin();
  }, []);

  const groups = groupMedia(media, search);
  const startDrag = (event: DragEvent, item: MediaBinItem) => {
    event.dataTransfer.setData(MEDIA_DRAG_TYPE, mediaDragPayload(item));
    event.dataTransfer.effectAllowed = 'copy';
    setDragging(item.path);
  };

  const place = (item: MediaBinItem) => {
    if (!placeAtPlayhead(useEditorStore, item))
      showToast(`No ${item.type === 'audio' ? 'audio' : 'video'} track to place ${item.name} on`, 'warning');
  };

  return (
    <div
      className={dragOver ? `${styles.pool} ${styles.dropping}` : styles.pool}
      data-testid="media-pool"
      onDragOver={(e) => {
        if (!hasFiles(e)) return;
        e.preventDefault();
        setDragOver(true);
      }}
      onDragLeave={() => setDragOver(false)}
      onDrop={(e) => {
        if (!hasFiles(e)) return;
        e.preventDefault();
        setDragOver(false);
        void importFiles([...e.dataTransfer.files]);
      }}
    >
      <div className={styles.top}>
        <input className={styles.search} placeholder="Search media..." value={search} onChange={(e) => setSearch(e.target.value)} />
        <button type="button" className={styles.add} title="Import media" onClick={() => picker.current?.click()}>
          +
        </button>
        <input
          ref={picker}
          type="file"
          multiple
          accept="video/*,image/*,audio/*"
          hidden
          data-testid="media-import-input"
          onChange={(e) => {
            void importFiles([...(e.target.files ?? [])]);
            e.target.value = '';
          }}
        />
      </div>
      {dragOver && <div className={styles.dropHint}>Drop files to import</div>}
      <div className={styles.list}>
        {media.length === 0 ? (
          <p className={styles.empty}>No media found. Generate assets in other modes or drag files here.</p>
        ) : groups.length === 0 ? (
          <p className={styles.empty}>No results for "{search}"</p>
        ) : (
          groups.map((group) => (
            <section key={group.type}>
              <button
                type="button"
                className={styles.groupHead}
                onClick={() =>
                  setFolded((now) => {
                    const next = new Set(now);
                    if (next.has(group.type)) next.delete(group.type);
                    else next.add(group.type);
                    return next;
                  })
                }
              >
                <span>{folded.has(group.type) ? '▸' : '▾'}</span>
                <span>{group.label}</span>
                <span className={styles.count}>{group.items.length}</span>
              </button>
              {!folded.has(group.type) && (
                <div className={group.type === 'audio' ? styles.rows : styles.grid}>
                  {group.items.map((item) => (
                    <div
                      key={item.path}
                      draggable
                      tabIndex={0}
                      role="button"
                      aria-keyshortcuts="Enter"
                      aria-description="Enter places it at the playhead"
                      data-media={item.name}
                      className={`${group.type === 'audio' ? styles.row : styles.card} ${dragging === item.path ? styles.dim : ''}`}
                      title={
                        group.type === 'audio'
                          ? item.name
                          : `${item.name}\n${item.type === 'video' ? formatMediaDuration(item.duration) : `${item.width}x${item.height}`}`
                      }
                      onKeyDown={(e) => {
                        if (e.key !== 'Enter' || e.ctrlKey || e.metaKey || e.altKey || e.shiftKey) return;
                        e.preventDefault();
                        place(item);
                      }}
                      onDragStart={(e) => startDrag(e, item)}
                      onDragEnd={() => setDragging(null)}
                    >
                      {group.type === 'audio' ? (
                        <>
                          <span>♪</span>
                          <span className={styles.name}>{item.name}</span>
                          <span className={styles.duration}>{formatMediaDuration(item.duration)}</span>
                        </>
                      ) : (
                        <>
                          <div className={styles.thumb}>
                            {item.type === 'video' ? (
                              <video src={localMediaUrl(item.path)} muted preload="metadata" />
                            ) : (
                              <img src={localMediaUrl(item.path)} loading="lazy" alt="" draggable={false} />
                            )}
                            {item.type === 'video' && <span className={styles.badge}>{formatMediaDuration(item.duration)}</span>}
                          </div>
                          <span className={styles.name}>{item.name}</span>
                        </>
                      )}
                    </div>
                  ))}
                </div>
              )}
            </section>
          ))
        )}
      </div>
    </div>
  );
}
