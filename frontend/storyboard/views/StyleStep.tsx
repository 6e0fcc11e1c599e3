import { useEffect, useMemo, useState } from 'react';
import type { StyleEntry } from '../../shell/api/types';
import type { ImageModelKey, StyleRecommendation } from '../model/records';
import { browseStyles, styleCategories } from '../model/styleBrowser';
import { fetchOrbekStyles } from '../storyboardClient';
import styles from './StoryboardView.module.css';

export interface StyleStepProps {
  recommendation: StyleRecommendation | null;
  onConfirm: (key: string, name: string) => void;
  imageModel?: ImageModelKey;
}

export function StyleStep({ recommendation: rec, onConfirm, imageModel = 'z-image' }: StyleStepProps) {
  const [chosen, setChosen] = useState({ key: rec?.recommended_lora ?? '', name: rec?.recommended_name ?? '' });
  const [open, setOpen] = useState(!rec);
  const [list, setList] = useState<StyleEntry[]>([]);
  const [category, setCategory] = useState<string | null>(null);
  const [search, setSearch] = useState('');

  useEffect(() => {
    if (!open) return;
    let live = true;
    fetchOrbekStyles(imageModel).then(
      (s) => live && setList(s ?? []),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [open, imageModel]);

  const groups = useMemo(() => browseStyles(list, category, search), [list, category, search]);
  const card = (key: string | undefined, name: string | undefined, title: string, extra?: React.ReactNode) =>
    key ? (
      <button
        type="button"
        className={`${styles.card} ${chosen.key === key ? styles.cardSelected : ''}`}
        onClick={() => setChosen({ key, name: name ?? key })}
      >
        <span className={styles.label}>{title}</span>
        <strong>{name || key}</strong>
        {extra}
      </button>
    ) : null;

  return (
    <div className={styles.section}>
      {rec ? (
        <>
          {card(
            rec.recommended_lora,
            rec.recommended_name,
            'AI Recommendation',
            <>
              <span className={styles.muted}>{rec.reasoning}</span>
              <span className={styles.muted}>Confidence: {Math.round((rec.confidence ?? 0) * 100)}%</span>
            </>,
          )}
          <div className={styles.styleCards}>
            {card(rec.alternative_1, rec.alternative_1_name, 'Alternative 1')}
            {card(rec.alternative_2, rec.alternative_2_name, 'Alternative 2')}
            <button type="button" className={`${styles.card} ${open ? styles.cardSelected : ''}`} onClick={() => setOpen(!open)}>
              <span className={styles.label}>Or</span>
              <strong>Browse All Styles</strong>
            </button>
          </div>
        </>
      ) : (
        <h2 className={styles.heading}>Choose a style</h2>
      )}
      {open && (
        <div className={styles.browser}>
          <input className={styles.input} placeholder="Search styles..." value={search} onChange={(e) => setSearch(e.target.value)} />
          <div className={styles.chips}>
            <button type="button" className={`${styles.chip} ${category === null ? styles.chipOn : ''}`} onClick={() => setCategory(null)}>
              All
            </button>
            {styleCategories(list).map((c) => (
              <button
                key={c}
                type="button"
                className={`${styles.chip} ${category === c ? styles.chipOn : ''}`}
                onClick={() => setCategory(c)}
              >
                {c}
              </button>
            ))}
          </div>
          {groups.length === 0 && <div className={styles.muted}>No styles match</div>}
          {groups.map((g) => (
            <div key={g.category}>
              <div className={styles.label}>{g.category}</div>
              <div className={styles.chips}>
                {g.styles.map((s) => (
                  <button
                    key={s.key}
                    type="button"
                    data-style={s.key}
                    className={`${styles.chip} ${chosen.key === s.key ? styles.chipOn : ''}`}
                    onClick={() => setChosen({ key: s.key, name: s.name })}
                  >
                    {s.name}
                  </button>
                ))}
              </div>
            </div>
          ))}
        </div>
      )}
      <div className={styles.footer}>
        <span>
          {chosen.key && (
            <>
              Selected: <strong>{chosen.name || chosen.key}</strong>
            </>
          )}
        </span>
        <button type="button" className={styles.primary} disabled={!chosen.key} onClick={() => onConfirm(chosen.key, chosen.name)}>
          Confirm Style
        </button>
      </div>
    </div>
  );
}
