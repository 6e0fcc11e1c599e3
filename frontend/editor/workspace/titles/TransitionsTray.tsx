import { useRef, useState } from 'react';
import { uploadEditorMedia } from '../../editorClient';
import { useEditorStore } from '../../store/editorStore';
import { mattePathOf, transitionCatalogue } from './transitionCatalogue';
import styles from './TransitionsTray.module.css';

const editor = () => useEditorStore.getState();

function apply(type: string, mattePath?: string) {
  for (const id of [...editor().selectedClipIds]) {
    editor().setTransition(id, 'out', mattePath ? { type, duration: 0.5, luma_matte_path: mattePath } : { type, duration: 0.5 });
  }
}

export function TransitionsTray() {
  const anySelected = useEditorStore((s) => s.selectedClipIds.size > 0);
  const [matte, setMatte] = useState<{ path: string; name: string } | null>(null);
  const picker = useRef<HTMLInputElement>(null);
  const chip = (type: string, label: string) => (
    <button key={type} type="button" className={styles.chip} title={anySelected ? `Apply ${label}` : label} onClick={() => apply(type)}>
      <span className={styles.sketch} data-kind={type.split('-')[0]} />
      <span>{label}</span>
    </button>
  );
  return (
    <div className={styles.tray} data-testid="transitions-tray">
      {!anySelected && <p className={styles.hint}>Select a clip to apply a transition</p>}
      <button type="button" className={styles.chip} title="Remove transition from selected clip" onClick={() => apply('none')}>
        <span className={styles.none}>✕</span>
        <span>None</span>
      </button>
      {transitionCatalogue.map(({ group, entries }) => (
        <section key={group}>
          <h5 className={styles.group}>{group}</h5>
          <div className={styles.grid}>{entries.map(([type, label]) => chip(type, label))}</div>
        </section>
      ))}
      <section>
        <h5 className={styles.group}>Custom</h5>
        <div className={styles.grid}>
          <button
            type="button"
            className={styles.chip}
            disabled={!matte}
            title={matte ? 'Apply luma matte transition' : 'Import a matte first'}
            onClick={() => matte && apply('luma-matte', matte.path)}
          >
            <span className={styles.sketch} data-kind="matte">
              MATTE
            </span>
            <span>Luma Matte</span>
          </button>
        </div>
        <button
          type="button"
          className={styles.import}
          title="Import a grayscale image as a custom transition matte"
          onClick={() => picker.current?.click()}
        >
          + {matte ? `Matte: ${matte.name}` : 'Import Luma Matte'}
        </button>
        <p className={styles.hint}>Grayscale image — black reveals A, white reveals B</p>
        <input
          ref={picker}
          type="file"
          hidden
          accept="image/png,image/jpeg,image/webp,image/tiff"
          onChange={(e) => {
            const file = e.target.files?.[0];
            e.target.value = '';
            if (!file) return;
            uploadEditorMedia([file], 'file').then(
              ({ media }) => {
                const path = mattePathOf({ media });
                if (path) setMatte({ path, name: file.name });
              },
              () => undefined,
            );
          }}
        />
      </section>
    </div>
  );
}
