// The track headers beside the lanes: name, mute, solo and lock; drawn again only when the
// tracks change, not on every edit of the clips.
import { useEditorStore } from '../../store/editorStore';
import { videoAudioSeams } from './geometry';
import styles from './Timeline.module.css';

const editor = () => useEditorStore.getState();

export function TrackHeaders() {
  const tracks = useEditorStore((s) => s.tracks);
  const separators = videoAudioSeams(tracks);
  return (
    <div className={styles.headers}>
      {tracks.map((track) => (
        <div
          key={track.id}
          className={track.kind === 'audio' ? `${styles.header} ${styles.headerAudio}` : styles.header}
          style={{ height: track.height }}
        >
          <span className={styles.trackName}>{track.name}</span>
          <button
            type="button"
            title="Mute"
            className={track.muted ? styles.flagOn : styles.flag}
            onClick={() => editor().setTrackMuted(track.id, !track.muted)}
          >
            M
          </button>
          <button
            type="button"
            title="Solo"
            className={track.solo ? styles.flagOn : styles.flag}
            onClick={() => editor().setTrackSolo(track.id, !track.solo)}
          >
            S
          </button>
          <button
            type="button"
            title="Lock"
            className={track.locked ? styles.lockOn : styles.flag}
            onClick={() => editor().setTrackLocked(track.id, !track.locked)}
          >
            🔒
          </button>
        </div>
      ))}
      {separators.map((y) => (
        <div key={y} className={styles.vaLabel} style={{ top: y }}>
          V | A
        </div>
      ))}
      <div className={styles.addTracks}>
        <button type="button" title="Add video track" onClick={() => editor().addTrack('video')}>
          V
        </button>
        <button type="button" title="Add audio track" onClick={() => editor().addTrack('audio')}>
          A
        </button>
      </div>
    </div>
  );
}
