import { useRef, type ReactNode } from 'react';
import { takeChosenFile } from '../../shell/media';
import controls from '../controls.module.css';

export interface UploadButtonProps {
  /** The chooser's type filter, e.g. "video/*". */
  accept: string;
  uploading: boolean;
  onFile(file: File): void;
  testId: string;
  /** The idle text; "Uploading..." stands in while a file goes up. */
  children?: ReactNode;
  className?: string;
}

/**
 * A slot's "Upload": a real button (so Tab and Enter reach it) that opens a hidden file
 * chooser and hands on the chosen file.
 */
export function UploadButton({ accept, uploading, onFile, testId, children = 'Upload', className = controls.small }: UploadButtonProps) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <>
      <button type="button" className={className} disabled={uploading} onClick={() => input.current?.click()}>
        {uploading ? 'Uploading...' : children}
      </button>
      <input
        ref={input}
        type="file"
        accept={accept}
        hidden
        data-testid={testId}
        onChange={(e) => takeChosenFile(e.currentTarget, onFile)}
      />
    </>
  );
}
