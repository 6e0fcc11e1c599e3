import { useMemo, type ReactNode } from 'react';
import { newTextClip, titlePresets, type TitleTextStyle } from '../../model';
import { useEditorStore } from '../../store/editorStore';
import { createUndoGesture } from '../inspector/undoGesture';
import { fontLabel, pickerColor, titleFontFamilies, titleFontWeights, typedTitleNumber } from './titleFields';
import styles from './TitlePanel.module.css';

const editor = () => useEditorStore.getState();

function addTitle(index: number) {
  const s = editor();
  const id = s.addClip(newTextClip(s.tracks, s.playheadPosition, titlePresets[index]));
  editor().selectClip(id);
}

export function TitlePanel() {
  const clip = useEditorStore((s) => {
    const c = s.clips.find((x) => x.id === s.inspectedClipId);
    return c?.type === 'text' && c.textStyle ? c : null;
  });
  const gesture = useMemo(() => createUndoGesture(() => editor().pushUndo()), []);
  return (
    <div className={styles.panel} data-testid="title-panel">
      <Section title="Text Presets">
        <div className={styles.presets}>
          {titlePresets.map((preset, i) => (
            <button key={preset.id} type="button" title={preset.name} className={styles.preset} onClick={() => addTitle(i)}>
              <span
                className={styles.sample}
                style={{
                  fontFamily: preset.style.fontFamily,
                  fontWeight: preset.style.fontWeight,
                  fontStyle: preset.style.fontStyle,
                  color: preset.style.color,
                  textAlign: preset.style.textAlign as 'center',
                  fontSize: Math.min(16, (preset.style.fontSize ?? 48) / 5),
                  letterSpacing: (preset.style.letterSpacing ?? 0) / 4,
                  padding: Math.min(4, (preset.style.padding ?? 0) / 3),
                  borderRadius: Math.min(4, (preset.style.borderRadius ?? 0) / 2),
                  background: preset.style.backgroundColor ?? 'transparent',
                }}
              >
                {preset.style.text ?? 'Title'}
              </span>
              <span className={styles.name}>{preset.name}</span>
            </button>
          ))}
        </div>
      </Section>
      {clip?.textStyle && <StyleEditor clipId={clip.id} style={clip.textStyle} gesture={gesture} />}
    </div>
  );
}

function StyleEditor({ clipId, style, gesture }: { clipId: string; style: TitleTextStyle; gesture: ReturnType<typeof createUndoGesture> }) {
  const set = (changes: Partial<TitleTextStyle>) =>
    gesture.change(() => editor().updateClip(clipId, { textStyle: { ...style, ...changes } }));
  const end = { onBlur: gesture.end, onPointerUp: gesture.end };
  const number = (
    label: string,
    field: 'fontSize' | 'letterSpacing' | 'strokeWidth' | 'shadowBlur' | 'padding' | 'borderRadius',
    min: number,
    max: number,
    step = 1,
  ) => (
    <label className={styles.row}>
      <span>{label}</span>
      <input
        type="number"
        aria-label={label}
        min={min}
        max={max}
        step={step}
        defaultValue={style[field]}
        key={`${clipId}-${field}`}
        onChange={(e) => {
          const value = typedTitleNumber(field, e.target.value);
          if (value !== null) set({ [field]: value });
        }}
        {...end}
      />
    </label>
  );
  const color = (label: string, field: 'color' | 'backgroundColor' | 'strokeColor' | 'shadowColor') => (
    <label className={styles.row}>
      <span>{label}</span>
      <input
        type="color"
        aria-label={`${label} colour`}
        value={pickerColor(style[field])}
        onChange={(e) => set({ [field]: e.target.value })}
        {...end}
      />
    </label>
  );
  const slider = (label: string, field: 'positionX' | 'positionY' | 'maxWidth', min: number) => (
    <label className={styles.row}>
      <span>{label}</span>
      <input
        type="range"
        aria-label={label}
        min={min}
        max={100}
        step={1}
        value={style[field]}
        onChange={(e) => set({ [field]: Number(e.target.value) })}
        onKeyUp={gesture.end}
        {...end}
      />
      <span className={styles.value}>{style[field]}%</span>
    </label>
  );
  return (
    <>
      <Section title="Content">
        <textarea
          className={styles.text}
          placeholder="Enter text..."
          aria-label="Title text"
          value={style.text}
          onChange={(e) => set({ text: e.target.value })}
          onBlur={gesture.end}
        />
      </Section>
      <Section title="Typography">
        <label className={styles.row}>
          <span>Font</span>
          <select aria-label="Font" value={style.fontFamily} onChange={(e) => (set({ fontFamily: e.target.value }), gesture.end())}>
            {titleFontFamilies.map((f) => (
              <option key={f} value={f}>
                {fontLabel(f)}
              </option>
            ))}
          </select>
        </label>
        {number('Size', 'fontSize', 8, 200)}
        <label className={styles.row}>
          <span>Weight</span>
          <select aria-label="Weight" value={style.fontWeight} onChange={(e) => (set({ fontWeight: e.target.value }), gesture.end())}>
            {titleFontWeights.map((w) => (
              <option key={w} value={w}>
                {w === 'normal' ? 'Normal' : w === 'bold' ? 'Bold' : w}
              </option>
            ))}
          </select>
        </label>
        <label className={styles.row}>
          <span>Italic</span>
          <button
            type="button"
            aria-pressed={style.fontStyle === 'italic'}
            className={styles.toggle}
            onClick={() => (set({ fontStyle: style.fontStyle === 'italic' ? 'normal' : 'italic' }), gesture.end())}
          >
            I
          </button>
        </label>
        {number('Spacing', 'letterSpacing', -10, 50, 0.5)}
      </Section>
      <Section title="Colors">
        {color('Text', 'color')}
        {color('Background', 'backgroundColor')}
      </Section>
      <Section title="Alignment">
        <div className={styles.align}>
          {(['left', 'center', 'right'] as const).map((a) => (
            <button
              key={a}
              type="button"
              title={`Align ${a}`}
              aria-pressed={style.textAlign === a}
              className={styles.toggle}
              onClick={() => (set({ textAlign: a }), gesture.end())}
            >
              {a === 'left' ? '⇤' : a === 'center' ? '↔' : '⇥'}
            </button>
          ))}
        </div>
      </Section>
      <Section title="Position">
        {slider('X', 'positionX', 0)}
        {slider('Y', 'positionY', 0)}
        {slider('Max W', 'maxWidth', 10)}
      </Section>
      <Section title="Stroke">
        {color('Color', 'strokeColor')}
        {number('Width', 'strokeWidth', 0, 20, 0.5)}
      </Section>
      <Section title="Shadow">
        {color('Shadow', 'shadowColor')}
        {number('Blur', 'shadowBlur', 0, 50)}
      </Section>
      <Section title="Appearance">
        {number('Padding', 'padding', 0, 100)}
        {number('Radius', 'borderRadius', 0, 100)}
      </Section>
    </>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className={styles.section}>
      <h4>{title}</h4>
      {children}
    </section>
  );
}
