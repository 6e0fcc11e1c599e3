import { useState } from 'react';
import { galleryPickerPageSize } from '../../widgets';
import { outputUrl } from '../../shell/api/client';
import type { OutputRecord } from '../../shell/api/types';
import styles from './SoundPanel.module.css';

export interface VideoTilesProps {
  videos: readonly OutputRecord[];
  selected: string | null;
  onPress: (name: string) => void;
}

/** The gallery's videos as muted tiles, 15 more per "Load more". */
export function VideoTiles({ videos, selected, onPress }: VideoTilesProps) {
  const [shown, setShown] = useState(galleryPickerPageSize);
  if (videos.length === 0) return <p className={styles.hint}>No video outputs available</p>;
  return (
    <>
      <div className={styles.tiles}>
        {videos.slice(0, shown).map((v) => (
          <button
            type="button"
            key={v.filename}
            title={v.filename}
            aria-pressed={v.filename === selected}
            className={v.filename === selected ? `${styles.tile} ${styles.tileOn}` : styles.tile}
            onClick={() => onPress(v.filename)}
          >
            <video className={styles.tileMedia} src={`${outputUrl(v.filename)}#t=0.1`} muted preload="metadata" />
          </button>
        ))}
      </div>
      {videos.length > shown && (
        <button type="button" className={styles.small} onClick={() => setShown((n) => n + galleryPickerPageSize)}>
          Load more
        </button>
      )}
    </>
  );
}
