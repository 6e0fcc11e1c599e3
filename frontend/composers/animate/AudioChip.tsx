import { useEffect, useRef, useState } from 'react';
import { controls } from '../../widgets';
import { SourceChip } from '../../widgets';
import type { MediaSlot } from '../../widgets';
import type { AudioChoice } from './animateJob';

export interface AudioChipProps {
  slot: MediaSlot<AudioChoice>;
  /** The audio's length once its metadata has loaded. */
  onDuration: (seconds: number) => void;
}

/** The chosen audio with a play/pause preview; a new audio starts paused. */
export function AudioChip({ slot, onDuration }: AudioChipProps) {
  return <PlayableAudio key={slot.value?.previewUrl ?? ''} slot={slot} onDuration={onDuration} />;
}

function PlayableAudio({ slot, onDuration }: AudioChipProps) {
  const [playing, setPlaying] = useState(false);
  const audioRef = useRef<HTMLAudioElement>(null);
  const audio = slot.value;

  // A cleared or replaced audio never keeps playing unseen.
  useEffect(() => {
    const el = audioRef.current;
    return () => el?.pause();
  }, []);

  const toggle = () => {
    const el = audioRef.current;
    if (!el) return;
    if (playing) {
      el.pause();
      setPlaying(false);
    } else {
      void el.play()?.catch(() => setPlaying(false));
      setPlaying(true);
    }
  };

  return (
    <SourceChip
      slot={slot}
      lead={
        <button type="button" className={controls.iconButton} title={playing ? 'Pause' : 'Preview'} onClick={toggle}>
          {playing ? '❚❚' : '▶'}
        </button>
      }
      name={
        <>
          {audio?.name}
          {audio?.duration !== undefined && ` (${Math.round(audio.duration)}s)`}
        </>
      }
      clearLabel="Clear audio"
    >
      {audio && (
        <audio
          ref={audioRef}
          src={audio.previewUrl}
          preload="metadata"
          onLoadedMetadata={() => onDuration(audioRef.current?.duration ?? NaN)}
          onEnded={() => setPlaying(false)}
          onPause={() => setPlaying(false)}
        />
      )}
    </SourceChip>
  );
}
