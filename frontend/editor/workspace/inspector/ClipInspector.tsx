import { useMemo, type ReactNode } from 'react';
import { clipColorLabels, takesOf, type ClipColorCorrection, type EditorClip } from '../../model';
import { useEditorStore } from '../../store/editorStore';
import { EditorLutGrid } from './EditorLutGrid';
import { currentTakeIndex, switchTake } from './takes';
import { createUndoGesture } from './undoGesture';
import styles from './Inspector.module.css';

export const colorCorrectionSliders: readonly [keyof ClipColorCorrection, string][] = [
  ['brightness', 'Brightness'],
  ['contrast', 'Contrast'],
  ['saturation', 'Saturation'],
  ['exposure', 'Exposure'],
  ['temperature', 'Temperature'],
  ['tint', 'Tint'],
  ['highlights', 'Highlights'],
  ['shadows', 'Shadows'],
];

export const inspectorTransitionTypes = [
  ['none', 'None'],
  ['cross-dissolve', 'Cross Dissolve'],
  ['dip-to-black', 'Dip to Black'],
  ['dip-to-white', 'Dip to White'],
  ['fade', 'Fade'],
  ['wipe-left', 'Wipe Left'],
  ['wipe-right', 'Wipe Right'],
  ['wipe-up', 'Wipe Up'],
  ['wipe-down', 'Wipe Down'],
] as const;

const editor = () => useEditorStore.getState();
const s2 = (n: number) => `${n.toFixed(2)}s`;

export function ClipInspector() {
  const clip = useEditorStore((s) => s.clips.find((c) => c.id === s.inspectedClipId) ?? null);
  const asset = useEditorStore((s) => (clip?.assetId ? (s.assets.find((a) => a.id === clip.assetId) ?? null) : null));
  const selectedCount = useEditorStore((s) => s.selectedClipIds.size);
  const gesture = useMemo(() => createUndoGesture(() => editor().pushUndo()), []);

  if (!clip) {
    return (
      <div className={styles.inspector}>
        <h3 className={styles.header}>Inspector</h3>
        <p className={styles.note}>Select a clip to inspect</p>
      </div>
    );
  }
  const set = (changes: Partial<EditorClip>) => gesture.change(() => editor().updateClip(clip.id, changes));
  const once = (changes: Partial<EditorClip>) => {
    set(changes);
    gesture.end();
  };
  const slider = (label: string, value: number, min: number, max: number, step: number, shown: string, apply: (n: number) => void) => (
    <label className={styles.row} key={label}>
      <span>{label}</span>
      <input
        type="range"
        aria-label={label}
        min={min}
        max={max}
        step={step}
        value={value}
        onChange={(e) => {
          const n = Number(e.target.value);
          if (Number.isFinite(n)) apply(n);
        }}
        onPointerUp={gesture.end}
        onKeyUp={gesture.end}
        onBlur={gesture.end}
      />
      <span className={styles.value}>{shown}</span>
    </label>
  );
  const toggle = (label: string, key: 'reversed' | 'flipH' | 'flipV' | 'muted') => (
    <label className={styles.row} key={label}>
      <span>{label}</span>
      <input type="checkbox" aria-label={label} checked={clip[key]} onChange={(e) => once({ [key]: e.target.checked })} />
    </label>
  );
  // A clip's fades are its picture's when it has one (a video fades its picture; its sound is
  // the linked sound clip's), else its sound's.
  const picture = clip.type === 'video' || clip.type === 'image';
  const fadeSliders = [
    slider('Fade In', clip.fadeIn, 0, 3, 0.1, `${clip.fadeIn.toFixed(1)}s`, (n) => set({ fadeIn: n })),
    slider('Fade Out', clip.fadeOut, 0, 3, 0.1, `${clip.fadeOut.toFixed(1)}s`, (n) => set({ fadeOut: n })),
  ];
  const takes = asset ? takesOf(asset) : [];
  const take = asset ? currentTakeIndex(clip, asset) : 0;
  const transition = (side: 'in' | 'out') => {
    const current = side === 'in' ? clip.transitionIn : clip.transitionOut;
    return (
      <div key={side}>
        <label className={styles.row}>
          <span>{side === 'in' ? 'In' : 'Out'}</span>
          <select
            aria-label={`Transition ${side}`}
            value={current.type}
            onChange={(e) => editor().setTransition(clip.id, side, { ...current, type: e.target.value })}
          >
            {inspectorTransitionTypes.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </label>
        {current.type !== 'none' &&
          slider('Duration', current.duration, 0.1, 3, 0.1, `${current.duration.toFixed(1)}s`, (n) =>
            gesture.change(() => {
              // The store snapshots per call; during a drag the gesture's one step stands for all.
              editor().updateClip(
                clip.id,
                side === 'in' ? { transitionIn: { ...current, duration: n } } : { transitionOut: { ...current, duration: n } },
              );
            }),
          )}
      </div>
    );
  };

  return (
    <div className={styles.inspector} data-testid="clip-inspector">
      <h3 className={styles.header}>{asset?.name || 'Clip'}</h3>
      {asset && (
        <Section title="Source">
          <Row label="Type" value={clip.type} />
          {asset.duration > 0 && <Row label="Duration" value={s2(asset.duration)} />}
          {asset.width > 0 && <Row label="Resolution" value={`${asset.width}x${asset.height}`} />}
        </Section>
      )}
      <Section title="Timing">
        <Row label="Start" value={s2(clip.startTime)} />
        <Row label="Duration" value={s2(clip.duration)} />
        <Row label="Trim In" value={s2(clip.trimStart)} />
      </Section>
      <Section title="Transform">
        {slider('Speed', clip.speed, 0.1, 4, 0.1, `${clip.speed.toFixed(1)}x`, (n) => set({ speed: n }))}
        {toggle('Reversed', 'reversed')}
        {toggle('Flip H', 'flipH')}
        {toggle('Flip V', 'flipV')}
        {slider('Opacity', clip.opacity, 0, 100, 1, `${clip.opacity}%`, (n) => set({ opacity: n }))}
        {picture && fadeSliders}
      </Section>
      {(clip.type === 'video' || clip.type === 'audio') && (
        <Section title="Audio">
          {toggle('Muted', 'muted')}
          {slider('Volume', clip.volume, 0, 2, 0.05, `${Math.round(clip.volume * 100)}%`, (n) => set({ volume: n }))}
          {!picture && fadeSliders}
        </Section>
      )}
      <Section title="Transitions">
        {transition('in')}
        {transition('out')}
      </Section>
      <Section
        title="Color"
        action={
          <button
            type="button"
            className={styles.small}
            onClick={() =>
              once({
                colorCorrection: Object.fromEntries(colorCorrectionSliders.map(([key]) => [key, 0])) as unknown as ClipColorCorrection,
              })
            }
          >
            Reset
          </button>
        }
      >
        {colorCorrectionSliders.map(([key, label]) =>
          slider(label, clip.colorCorrection[key], -100, 100, 1, String(clip.colorCorrection[key]), (n) =>
            set({ colorCorrection: { ...clip.colorCorrection, [key]: Math.round(n) } }),
          ),
        )}
      </Section>
      <Section title="LUT">
        <EditorLutGrid selectedLut={clip.lut || null} onSelect={(lut) => once({ lut })} />
      </Section>
      <Section title="Color Label">
        <div className={styles.dots}>
          {clipColorLabels.map(({ key, color }) => (
            <button
              key={key}
              type="button"
              title={key}
              aria-pressed={clip.colorLabel === key}
              className={clip.colorLabel === key ? styles.dotActive : styles.dot}
              style={{ background: key === 'default' ? 'var(--surface-hover)' : color }}
              onClick={() => once({ colorLabel: key })}
            />
          ))}
        </div>
      </Section>
      {asset && takes.length > 1 && (
        <Section title={`Takes (${take + 1}/${takes.length})`}>
          <div className={styles.takeNav}>
            <button
              type="button"
              className={styles.small}
              disabled={take === 0}
              onClick={() => switchTake(useEditorStore, asset.id, take - 1)}
            >
              Prev
            </button>
            <button
              type="button"
              className={styles.small}
              disabled={take === takes.length - 1}
              onClick={() => switchTake(useEditorStore, asset.id, take + 1)}
            >
              Next
            </button>
          </div>
          {takes.map((t, i) => (
            <button
              key={i}
              type="button"
              className={i === take ? styles.takeActive : styles.take}
              onClick={() => switchTake(useEditorStore, asset.id, i)}
            >
              Take #{i + 1} — {new Date(t.createdAt).toLocaleTimeString()}
            </button>
          ))}
        </Section>
      )}
      <button type="button" className={styles.delete} onClick={() => editor().rippleDelete(editor().selectedClipIds)}>
        {selectedCount > 1 ? 'Delete Clips' : 'Delete Clip'}
      </button>
    </div>
  );
}

function Section({ title, action, children }: { title: string; action?: ReactNode; children: ReactNode }) {
  return (
    <section className={styles.section}>
      <div className={styles.sectionHead}>
        <h4>{title}</h4>
        {action}
      </div>
      {children}
    </section>
  );
}

function Row({ label, value }: { label: string; value: string }) {
  return (
    <div className={styles.row}>
      <span>{label}</span>
      <span className={styles.value}>{value}</span>
    </div>
  );
}
