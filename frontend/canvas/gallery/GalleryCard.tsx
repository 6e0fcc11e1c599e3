import { memo, useEffect, useState } from 'react';
import { outputUrl } from '../../shell/api/client';
import type { OutputRecord } from '../../shell/api/types';
import { NoteIcon, StarIcon } from '../views/icons';
import { STILL_AT_SECONDS, stillFrameOf, wantStillFrame } from './stillFrames';
import styles from './GalleryView.module.css';

interface Props {
  output: OutputRecord;
  isFav: boolean;
  onToggleFav: (filename: string) => void;
  onOpen: (output: OutputRecord) => void;
}

/** A refresh brings new record objects for the same files; a tile redraws only when what it shows changed. */
const sameTile = (a: Props, b: Props) =>
  a.isFav === b.isFav &&
  a.onToggleFav === b.onToggleFav &&
  a.onOpen === b.onOpen &&
  (a.output === b.output ||
    (a.output.filename === b.output.filename && a.output.type === b.output.type && a.output.submode === b.output.submode));

/** A video's frame as a still picture; the video itself only while the pointer rests on the tile. */
function VideoTile({ url, hovered }: { url: string; hovered: boolean }) {
  const [still, setStill] = useState(() => stillFrameOf(url));
  useEffect(() => (still ? undefined : wantStillFrame(url, setStill)), [url, still]);
  return (
    <>
      {still && <img className={styles.tileMedia} src={still} alt="" decoding="async" />}
      {hovered && (
        <video className={`${styles.tileMedia} ${styles.tileOver}`} src={`${url}#t=${STILL_AT_SECONDS}`} muted preload="metadata" />
      )}
    </>
  );
}

export const GalleryCard = memo(function GalleryCard({ output, isFav, onToggleFav, onOpen }: Props) {
  const url = outputUrl(output.filename);
  const [hovered, setHovered] = useState(false);
  const video = output.type === 'video';
  return (
    <div
      onPointerEnter={video ? () => setHovered(true) : undefined}
      onPointerLeave={video ? () => setHovered(false) : undefined}
      className={styles.card}
      data-filename={output.filename}
      onClick={() => onOpen(output)}
    >
      {output.type === 'audio' ? (
        <div className={styles.audioTile}>
          <NoteIcon size={32} />
          <span className={styles.audioLabel}>{output.submode || 'audio'}</span>
        </div>
      ) : video ? (
        <VideoTile url={url} hovered={hovered} />
      ) : (
        <img className={styles.tileMedia} src={url} alt="" loading="lazy" decoding="async" />
      )}
      {/* The keyboard's way in, over the whole tile; its click reaches the tile's own. The
          star is a button beside it, not inside. */}
      <button type="button" className={styles.opener} aria-label={output.filename} />
      <button
        type="button"
        className={`${styles.star} ${isFav ? styles.starOn : ''}`}
        title={isFav ? 'Remove from favorites' : 'Add to favorites'}
        aria-label={isFav ? 'Remove from favorites' : 'Add to favorites'}
        aria-pressed={isFav}
        onClick={(e) => {
          e.stopPropagation();
          onToggleFav(output.filename);
        }}
      >
        <StarIcon filled={isFav} />
      </button>
    </div>
  );
}, sameTile);
