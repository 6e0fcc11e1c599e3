import { useState, type ReactNode } from 'react';
import styles from './EnhancePanel.module.css';

/** A zone that takes a dropped file of one media kind; other files are ignored. */
export function DropZone({ accept, onFile, children }: { accept: 'image' | 'video'; onFile: (file: File) => void; children: ReactNode }) {
  const [over, setOver] = useState(false);
  return (
    <div
      className={over ? `${styles.dropZone} ${styles.dragOver}` : styles.dropZone}
      data-testid={`${accept}-drop`}
      onDragOver={(e) => {
        e.preventDefault();
        setOver(true);
      }}
      onDragLeave={() => setOver(false)}
      onDrop={(e) => {
        e.preventDefault();
        setOver(false);
        const file = e.dataTransfer.files?.[0];
        // A picture's taker reads every file and refuses a wrong one in words; a video's passes others over.
        if (file && (accept === 'image' || file.type.startsWith(`${accept}/`))) onFile(file);
      }}
    >
      {children}
    </div>
  );
}
