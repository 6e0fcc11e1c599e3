import { useEffect, useState } from 'react';
import { fetchEditorLutNames, formatEditorLutName } from './lutNames';
import styles from './Inspector.module.css';

export function EditorLutGrid({ selectedLut, onSelect }: { selectedLut: string | null; onSelect: (name: string | null) => void }) {
  const [names, setNames] = useState<string[] | null>(null);
  useEffect(() => {
    let live = true;
    fetchEditorLutNames().then(
      (list) => live && setNames(list),
      () => live && setNames([]),
    );
    return () => {
      live = false;
    };
  }, []);
  if (names === null) return <p className={styles.note}>Loading LUTs...</p>;
  if (names.length === 0) return <p className={styles.note}>No LUTs available</p>;
  const card = (name: string | null, label: string, mark: string) => (
    <button
      key={name ?? ''}
      type="button"
      title={label}
      className={selectedLut === name ? styles.lutActive : styles.lut}
      aria-pressed={selectedLut === name}
      onClick={() => onSelect(name)}
    >
      <span className={styles.lutMark}>{mark}</span>
      <span className={styles.lutLabel}>{label}</span>
    </button>
  );
  return (
    <div className={styles.lutGrid} data-testid="lut-grid">
      {card(null, 'None', '—')}
      {names.map((name) => card(name, formatEditorLutName(name), formatEditorLutName(name).slice(0, 2)))}
    </div>
  );
}
