import { formatTrim, type Trim } from './useTrimDialog';
import controls from './controls.module.css';

/** The trim range of a chosen video and the button that opens the trim dialog. */
export function TrimRow({ trim, onEdit }: { trim: Trim | null; onEdit: () => void }) {
  return (
    <div className={controls.chip} data-testid="trim-row">
      <span className={controls.heading}>{trim ? 'Trim' : 'Source'}</span>
      <span className={controls.chipName}>{trim ? formatTrim(trim) : 'Full video'}</span>
      <button type="button" className={controls.small} onClick={onEdit}>
        {trim ? 'Edit' : 'Trim'}
      </button>
    </div>
  );
}
