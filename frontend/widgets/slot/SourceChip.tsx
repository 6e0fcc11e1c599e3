import type { ReactNode } from 'react';
import { shownName } from '../../shell/api/uploadNames';
import controls from '../controls.module.css';
import type { MediaSlot } from './useMediaSlot';

/** "From Gallery" and "Upload" for an empty slot. */
export function SlotButtons({ slot }: { slot: MediaSlot<unknown> }) {
  return (
    <div className={controls.buttons}>
      <button type="button" className={controls.small} onClick={slot.openPicker}>
        From Gallery
      </button>
      <button type="button" className={controls.small} disabled={slot.uploading} onClick={slot.chooseFile}>
        {slot.uploading ? 'Uploading...' : 'Upload'}
      </button>
    </div>
  );
}

export interface SourceChipProps {
  slot: MediaSlot<unknown>;
  /** What stands before the name: an icon, a thumbnail or a play button. */
  lead: ReactNode;
  name: ReactNode;
  clearLabel: string;
  onClear?: () => void;
  children?: ReactNode;
}

/** A filled slot as a chip with its clear button; an empty one as its two buttons. */
export function SourceChip({ slot, lead, name, clearLabel, onClear, children }: SourceChipProps) {
  if (slot.value === null) return <SlotButtons slot={slot} />;
  return (
    <div className={controls.chip}>
      {lead}
      <span className={controls.chipName}>{typeof name === 'string' ? shownName(name) : name}</span>
      <button type="button" className={controls.iconButton} aria-label={clearLabel} onClick={onClear ?? slot.clear}>
        ×
      </button>
      {children}
    </div>
  );
}

export function VideoIcon() {
  return (
    <svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true">
      <path d="M3 7h12v10H3zM15 10l6-3v10l-6-3" fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinejoin="round" />
    </svg>
  );
}
