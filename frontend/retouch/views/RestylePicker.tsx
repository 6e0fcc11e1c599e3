// Styles from the library applied to the whole picture, by category, 30 at a time.
import { useEffect, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { SERVER_ORIGIN } from '../../shell/api/config';
import { RESTYLE_PAGE_SIZE, restyleCategories, stylesInCategory } from '../model';
import { useRetouchStore } from '../store';
import styles from './Retouch.module.css';

export function RestylePicker() {
  const s = useRetouchStore(
    useShallow((r) => ({
      list: r.restyleStyles,
      category: r.restyleCategory,
      restyling: r.restyling,
      error: r.restyleError,
      hasImage: r.currentImage !== null,
      load: r.loadRestyleStyles,
      setCategory: r.setRestyleCategory,
      restyle: r.restyle,
    })),
  );
  const [shown, setShown] = useState(RESTYLE_PAGE_SIZE);
  const { load } = s;
  useEffect(() => void load(), [load]);
  const inCategory = stylesInCategory(s.list, s.category);
  return (
    <>
      <select
        className={styles.select}
        value={s.category}
        onChange={(e) => {
          s.setCategory(e.target.value);
          setShown(RESTYLE_PAGE_SIZE);
        }}
      >
        {restyleCategories(s.list).map((c) => (
          <option key={c}>{c}</option>
        ))}
      </select>
      {s.list.length === 0 ? (
        <span className={styles.hint}>No styles loaded</span>
      ) : (
        <div className={styles.grid3}>
          {inCategory.slice(0, shown).map((st) => (
            <button
              key={st.key}
              type="button"
              title={st.display_name}
              className={styles.styleCard}
              disabled={s.restyling || !s.hasImage}
              onClick={() => void s.restyle(st.key)}
            >
              {st.thumbnail_url ? <img src={`${SERVER_ORIGIN}${st.thumbnail_url}`} alt="" loading="lazy" /> : <span className="thumb" />}
              <span>{st.display_name}</span>
            </button>
          ))}
        </div>
      )}
      {inCategory.length > shown && (
        <button className={styles.button} type="button" onClick={() => setShown(shown + RESTYLE_PAGE_SIZE)}>
          Load more
        </button>
      )}
      {s.error && <p className={styles.error}>{s.error}</p>}
      {s.restyling && <span className={styles.hint}>Restyling...</span>}
    </>
  );
}
