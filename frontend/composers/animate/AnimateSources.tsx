// The media an Animate pipeline starts from: audio, the frame pair, an edit's video and reference.
import { FrameSlot, panelLayout as frame } from '../../widgets';
import { SourceChip, VideoIcon } from '../../widgets';
import { controls } from '../../widgets';
import { AudioChip } from './AudioChip';
import type { AnimateSlots } from './useAnimateSlots';
import styles from './AnimatePanel.module.css';

export function AudioSource({ slots, onDuration }: { slots: AnimateSlots; onDuration: (seconds: number) => void }) {
  return (
    <div className={frame.block}>
      <span className={controls.heading}>Audio</span>
      <AudioChip slot={slots.audio} onDuration={onDuration} />
    </div>
  );
}

export function FramePair({ slots }: { slots: AnimateSlots }) {
  return (
    <div className={styles.frames}>
      <FrameSlot label="First" slot={slots.first} />
      <FrameSlot label="Last" optional slot={slots.last} />
    </div>
  );
}

export function EditSources({ slots }: { slots: AnimateSlots }) {
  return (
    <>
      <div className={frame.block}>
        <span className={controls.heading}>Source Video</span>
        <SourceChip slot={slots.video} lead={<VideoIcon />} name={slots.video.value?.filename} clearLabel="Clear source video" />
      </div>
      <div className={frame.block}>
        <span className={controls.heading}>Reference Image (optional)</span>
        <SourceChip
          slot={slots.reference}
          lead={<img className={styles.refThumb} src={slots.reference.value?.previewUrl} alt="" />}
          name="Reference image"
          clearLabel="Clear reference image"
        />
      </div>
    </>
  );
}
