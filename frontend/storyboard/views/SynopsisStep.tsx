import { useState } from 'react';
import type { Synopsis } from '../model/records';
import { keyMomentsFromText, valueToText } from '../model/texts';
import styles from './StoryboardView.module.css';

interface CardProps {
  synopsis: Synopsis;
  index: number;
  isSelected: boolean;
  onSelect: (s: Synopsis) => void;
  onEdit: (index: number, fields: Partial<Synopsis>) => void;
  onRegenerate: (index: number) => void;
  loading: boolean;
}

const momentsText = (v: unknown) => (Array.isArray(v) ? v.map(valueToText).join('\n') : valueToText(v));

function editTexts(s: Synopsis) {
  return {
    summary: valueToText(s.summary),
    tone: valueToText(s.tone_style),
    moments: momentsText(s.key_moments),
    visual: valueToText(s.visual_approach),
  };
}

export function SynopsisCard({ synopsis, index, isSelected, onSelect, onEdit, onRegenerate, loading }: CardProps) {
  // Edit texts are taken from the synopsis when editing starts, so a reroll shows at once.
  const [texts, setTexts] = useState<ReturnType<typeof editTexts> | null>(null);

  if (texts) {
    const area = (label: string, key: keyof typeof texts, rows: number) => (
      <label className={styles.field}>
        {label}
        <textarea className={styles.input} rows={rows} value={texts[key]} onChange={(e) => setTexts({ ...texts, [key]: e.target.value })} />
      </label>
    );
    return (
      <div className={styles.card}>
        <div className={styles.row}>
          <strong>Synopsis {index + 1}</strong>
          <button
            type="button"
            className={styles.secondary}
            onClick={() => {
              onEdit(index, {
                summary: texts.summary,
                tone_style: texts.tone,
                visual_approach: texts.visual,
                key_moments: keyMomentsFromText(texts.moments),
              });
              setTexts(null);
            }}
          >
            Save
          </button>
          <button type="button" className={styles.secondary} onClick={() => setTexts(null)}>
            Cancel
          </button>
        </div>
        {area('Summary', 'summary', 3)}
        {area('Tone & Style', 'tone', 2)}
        {area('Key Moments (one per line)', 'moments', 4)}
        {area('Visual Approach', 'visual', 2)}
      </div>
    );
  }

  const moments = Array.isArray(synopsis.key_moments) ? synopsis.key_moments : [];
  const cast = synopsis.characters ?? [];
  return (
    <div
      className={`${styles.card} ${styles.synopsis} ${isSelected ? styles.cardSelected : ''}`}
      data-synopsis={index}
      onClick={() => onSelect(synopsis)}
    >
      <div className={styles.row}>
        <span className={`${styles.marker} ${isSelected ? styles.markerOn : ''}`} />
        <strong>Synopsis {index + 1}</strong>
        <span style={{ flex: 1 }} />
        <button
          type="button"
          className={styles.secondary}
          title="Edit this synopsis"
          onClick={(e) => (e.stopPropagation(), setTexts(editTexts(synopsis)))}
        >
          Edit
        </button>
        <button
          type="button"
          className={styles.secondary}
          title="Generate a new variant"
          disabled={loading}
          onClick={(e) => (e.stopPropagation(), onRegenerate(index))}
        >
          Reroll
        </button>
      </div>
      <div className={styles.fieldText}>{valueToText(synopsis.summary)}</div>
      <div className={styles.field}>
        <span className={styles.label}>Tone &amp; Style</span>
        {valueToText(synopsis.tone_style)}
      </div>
      {moments.length > 0 && (
        <div className={styles.field}>
          <span className={styles.label}>Key Moments</span>
          {moments.map((m, i) => (
            <div key={i}>{valueToText(m)}</div>
          ))}
        </div>
      )}
      <div className={styles.field}>
        <span className={styles.label}>Visual Approach</span>
        {valueToText(synopsis.visual_approach)}
      </div>
      {cast.length > 0 && (
        <div className={styles.field}>
          <span className={styles.label}>Characters</span>
          {cast.map((c, i) =>
            typeof c === 'string' ? (
              <div key={i}>{c}</div>
            ) : (
              <div key={i}>
                <strong>{c.name}</strong>
                {c.visual_description ? ` — ${c.visual_description}` : ''}
              </div>
            ),
          )}
        </div>
      )}
    </div>
  );
}

export interface SynopsisStepProps {
  synopses: Synopsis[];
  selected: Synopsis | null;
  onSelect: (s: Synopsis) => void;
  onConfirm: () => void;
  onEdit: (index: number, fields: Partial<Synopsis>) => void;
  onRegenerate: (index: number) => void;
  onRegenerateAll: () => void;
  loading: boolean;
}

export function SynopsisStep(p: SynopsisStepProps) {
  return (
    <div className={styles.section}>
      {p.synopses.map((s, i) => (
        <SynopsisCard
          key={i}
          synopsis={s}
          index={i}
          isSelected={!!p.selected && p.selected.id === s.id}
          onSelect={p.onSelect}
          onEdit={p.onEdit}
          onRegenerate={p.onRegenerate}
          loading={p.loading}
        />
      ))}
      <div className={styles.footer}>
        <button type="button" className={styles.secondary} disabled={p.loading} onClick={p.onRegenerateAll}>
          Regenerate All
        </button>
        <button type="button" className={styles.primary} disabled={!p.selected || p.loading} onClick={p.onConfirm}>
          {p.loading ? 'Analyzing style...' : 'Continue'}
        </button>
      </div>
    </div>
  );
}
