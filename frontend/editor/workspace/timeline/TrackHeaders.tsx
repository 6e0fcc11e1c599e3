// The track headers beside the lanes: name, mute, solo and lock; drawn again only when the
// tracks change, not on every edit of the clips.
import { memo } from 'react';
import { LockIcon } from '../../../shell/chrome/transportIcons';
import { useEditorStore } from '../../store/editorStore';
import { videoAudioSeams } from './geometry';
import styles from './Timeline.module.css';

const editor = () => useEditorStore.getState();

const FLAGS = [
  { title: 'Mute', label: 'M', on: 'muted', onClass: 'flagOn', set: 'setTrackMuted' },
  { title: 'Solo', label: 'S', on: 'solo', onClass: 'flagOn', set: 'setTrackSolo' },
  // Drawn, not a glyph: a machine without an emoji font showed a thin bar.
  { title: 'Lock', label: <LockIcon />, on: 'locked', onClass: 'lockOn', set: 'setTrackLocked' },
] as const;

export const TrackHeaders = memo(function TrackHeaders() {
  const tracks = useEditorStore((s) => s.tracks);
  const separators = videoAudioSeams(tracks);
  return (
    <div className={styles.headers}>
      {tracks.map((track) => (
        <div
          key={track.id}
          className={track.kind === 'audio' ? `${styles.header} ${styles.headerAudio}` : styles.header}
          data-track={track.id}
          style={{ height: track.height }}
        >
          <span className={styles.trackName}>{track.name}</span>
          {FLAGS.map(({ title, label, on, onClass, set }) => (
            <button
              key={title}
              type="button"
              title={title}
              className={track[on] ? styles[onClass] : styles.flag}
              onClick={() => editor()[set](track.id, !track[on])}
            >
              {label}
            </button>
          ))}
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
});
