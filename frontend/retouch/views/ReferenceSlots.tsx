// Up to four reference pictures for the multi-reference request.
import { useRef } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { takeChosenFile } from '../../shell/media';
import { MAX_REFERENCES } from '../model';
import { useRetouchStore } from '../store';
import styles from './Retouch.module.css';

export function ReferenceSlots() {
  const s = useRetouchStore(
    useShallow((r) => ({ refs: r.referenceImages, add: r.addReferenceFile, remove: r.removeReference, clear: r.clearReferences })),
  );
  const input = useRef<HTMLInputElement>(null);
  // Every file is read for what it is, whatever type its name claims: a wrong one is refused in words.
  const take = (file: File | undefined) => {
    if (file) void s.add(file);
  };
  return (
    <div
      className={styles.refs}
      onDragOver={(e) => e.preventDefault()}
      onDrop={(e) => {
        e.preventDefault();
        e.stopPropagation();
        if (s.refs.length < MAX_REFERENCES) take(e.dataTransfer.files[0]);
      }}
    >
      {s.refs.map((ref, i) => (
        <div key={i} className={styles.ref}>
          <img src={ref} alt={`Reference ${i + 1}`} />
          <button type="button" className={styles.dismiss} title={`Remove reference ${i + 1}`} onClick={() => s.remove(i)}>
            ×
          </button>
        </div>
      ))}
      {s.refs.length < MAX_REFERENCES && (
        <button type="button" className={styles.button} title="Add or drop reference image" onClick={() => input.current?.click()}>
          +
        </button>
      )}
      {s.refs.length > 0 && (
        <>
          <button type="button" className={styles.button} title="Clear all references" onClick={s.clear}>
            Clear
          </button>
          <span
            className={styles.kbd}
            title={[
              'Multi-Reference Prompting',
              'Reference images by number in your prompt. Be specific about what changes and clear about the target state.',
              'Style transfer: Change image 1 to match the style of image 2',
              'Compositing: The subject from image 1 wearing the jacket from image 2, in the environment from image 3',
              'Scene direction: The group from image 2 with the man from image 1 standing naturally on the right, matching the lighting of image 2',
              'Style application: A forest landscape. Use the style from the reference images',
            ].join('\n')}
          >
            i
          </span>
        </>
      )}
      <input ref={input} type="file" accept="image/*" hidden onChange={(e) => takeChosenFile(e.target, take)} />
    </div>
  );
}
