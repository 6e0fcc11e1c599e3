import { useState } from 'react';
import type { CatalogueStyle } from '../shell/api/types';
import { StyleOverlay } from './StyleOverlay';
import styles from './StylesView.module.css';

export function StrengthSlider({ value, onChange }: { value: number; onChange: (value: number) => void }) {
  return (
    <label className={styles.slider}>
      <span>Strength</span>
      <input
        type="range"
        min={0.1}
        max={2}
        step={0.05}
        value={value}
        aria-label="Strength"
        onChange={(e) => onChange(Number(e.target.value))}
      />
      <span className={styles.sliderValue}>{value.toFixed(2)}</span>
    </label>
  );
}

export function DownloadDialog({
  style,
  onCancel,
  onDownload,
}: {
  style: CatalogueStyle;
  onCancel: () => void;
  onDownload: (strength: number) => void;
}) {
  const [strength, setStrength] = useState(1);
  return (
    <StyleOverlay label="Download Style" onClose={onCancel}>
      <h3 className={styles.dialogTitle}>Download Style</h3>
      <p className={styles.dialogText}>Set the style strength for “{style.name}”. You can change this later in the style card.</p>
      <StrengthSlider value={strength} onChange={setStrength} />
      <div className={styles.dialogButtons}>
        <button type="button" className={styles.footerButton} onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className={`${styles.footerButton} ${styles.primary}`} onClick={() => onDownload(strength)}>
          Download
        </button>
      </div>
    </StyleOverlay>
  );
}

export function RemoveDialog({ name, onCancel, onRemove }: { name: string; onCancel: () => void; onRemove: () => void }) {
  return (
    <StyleOverlay label="Remove Style" onClose={onCancel}>
      <h3 className={styles.dialogTitle}>Remove Style</h3>
      <p className={styles.dialogText}>
        Remove “{name}”? The style file will be deleted and the style will no longer be available. This action cannot be undone.
      </p>
      <div className={styles.dialogButtons}>
        <button type="button" className={styles.footerButton} onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className={`${styles.footerButton} ${styles.danger}`} onClick={onRemove}>
          Remove
        </button>
      </div>
    </StyleOverlay>
  );
}
