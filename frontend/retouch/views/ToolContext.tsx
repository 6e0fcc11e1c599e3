// The settings of the active tool, below the tool bar.
import { useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { characterAngleOptions } from '../../canvas';
import { useI18n } from '../../shell/i18n';
import { CROP_ASPECTS, type RetouchTool } from '../model';
import { useRetouchStore } from '../store';
import { AdjustSection } from './AdjustSection';
import { FaceSwapSection } from './FaceSwapSection';
import { RestylePicker } from './RestylePicker';
import { Slider } from './Slider';
import styles from './Retouch.module.css';

function Choice<T extends string>({
  label,
  options,
  value,
  onChange,
}: {
  label: string;
  options: [T, string][];
  value: T;
  onChange(v: T): void;
}) {
  return (
    <div className={styles.group}>
      <span className={styles.groupTitle}>{label}</span>
      <div className={styles.row}>
        {options.map(([v, text]) => (
          <button
            key={v}
            type="button"
            aria-pressed={value === v}
            className={value === v ? styles.buttonOn : styles.button}
            onClick={() => onChange(v)}
          >
            {text}
          </button>
        ))}
      </div>
    </div>
  );
}

function BrushSize() {
  const [size, set] = useRetouchStore(useShallow((r) => [r.brushSize, r.setBrushSize] as const));
  return <Slider label="Brush Size" value={size} min={10} max={500} unit="px" onChange={set} />;
}

function PaintControls() {
  const s = useRetouchStore(
    useShallow((r) => ({
      shape: r.brushShape,
      color: r.paintColor,
      opacity: r.paintOpacity,
      hardness: r.paintHardness,
      setShape: r.setBrushShape,
      setColor: r.setPaintColor,
      setOpacity: r.setPaintOpacity,
      setHardness: r.setPaintHardness,
    })),
  );
  return (
    <>
      <Choice
        label="Shape"
        options={[
          ['round', 'Round'],
          ['square', 'Square'],
          ['spray', 'Spray'],
        ]}
        value={s.shape}
        onChange={s.setShape}
      />
      <label className={styles.row}>
        Color <input type="color" value={s.color} onChange={(e) => s.setColor(e.target.value)} />
      </label>
      <Slider label="Opacity" value={s.opacity} min={1} max={100} unit="%" onChange={s.setOpacity} />
      <Slider label="Hardness" value={s.hardness} min={0} max={100} unit="%" onChange={s.setHardness} />
      <BrushSize />
    </>
  );
}

function SelectionButtons() {
  const s = useRetouchStore(
    useShallow((r) => ({
      has: r.selection !== null,
      copy: r.copySelection,
      cut: r.cutSelection,
      del: r.deleteSelection,
      clear: r.clearSelection,
    })),
  );
  if (!s.has) return null;
  return (
    <div className={styles.row}>
      <button className={styles.button} type="button" title="Ctrl+C" onClick={() => void s.copy()}>
        Copy
      </button>
      <button className={styles.button} type="button" title="Ctrl+X" onClick={() => void s.cut()}>
        Cut
      </button>
      <button className={styles.button} type="button" title="Del" onClick={() => void s.del()}>
        Delete
      </button>
      <button className={styles.button} type="button" onClick={s.clear}>
        Clear Selection
      </button>
    </div>
  );
}

function SaveAsCharacter() {
  const s = useRetouchStore(useShallow((r) => ({ hasImage: r.currentImage !== null, saving: r.savingCharacter, save: r.saveAsCharacter })));
  const [shot, setShot] = useState(1);
  const [label, setLabel] = useState<string | null>(null);
  const save = async () => {
    setLabel(null);
    const ok = await s.save(shot);
    setLabel(ok ? 'Saved!' : 'Failed');
    if (ok) setTimeout(() => setLabel(null), 2000);
  };
  return (
    <div className={styles.row}>
      <select className={styles.select} value={shot} onChange={(e) => setShot(Number(e.target.value))} aria-label="Character angle">
        {characterAngleOptions.map((o) => (
          <option key={o.shot} value={o.shot}>
            {o.label}
          </option>
        ))}
      </select>
      <button className={styles.button} type="button" disabled={!s.hasImage || s.saving} onClick={() => void save()}>
        {s.saving ? 'Saving…' : (label ?? 'Save as Character')}
      </button>
    </div>
  );
}

const DIRECTIONS: [string, string, 'up' | 'down' | 'left' | 'right' | null][] = [
  ['', '', null],
  ['↑', 'Extend canvas upward', 'up'],
  ['', '', null],
  ['←', 'Extend canvas left', 'left'],
  ['', '', null],
  ['→', 'Extend canvas right', 'right'],
  ['', '', null],
  ['↓', 'Extend canvas downward', 'down'],
  ['', '', null],
];

export function ToolContext({ tool, onResize }: { tool: RetouchTool; onResize(): void }) {
  const { t } = useI18n();
  const s = useRetouchStore(useShallow((r) => r));
  const noImage = !s.currentImage;
  switch (tool) {
    case 'edit':
      return (
        <>
          <Choice
            label="Brush Mode"
            options={[
              ['erase', 'Erase'],
              ['restore', 'Restore'],
            ]}
            value={s.brushMode}
            onChange={s.setBrushMode}
          />
          <BrushSize />
          <button className={styles.button} type="button" disabled={!s.maskDataUrl} onClick={s.clearMask}>
            Clear Mask
          </button>
        </>
      );
    case 'paint':
    case 'eraser':
      return <PaintControls />;
    case 'fill':
      return (
        <>
          <label className={styles.row}>
            Color <input type="color" value={s.fillColor} onChange={(e) => s.setFillColor(e.target.value)} />
          </label>
          <Slider label="Tolerance" value={s.fillTolerance} min={0} max={255} onChange={s.setFillTolerance} />
        </>
      );
    case 'select-rect':
      return s.selection ? <SelectionButtons /> : <span className={styles.hint}>Click and drag on the canvas to select a region</span>;
    case 'select-wand':
      return (
        <>
          <Slider label="Tolerance" value={s.fillTolerance} min={0} max={255} onChange={s.setFillTolerance} />
          <label className={styles.row}>
            <input type="checkbox" checked={s.selectionContiguous} onChange={(e) => s.setSelectionContiguous(e.target.checked)} />{' '}
            Contiguous
          </label>
          <SelectionButtons />
        </>
      );
    case 'select-smart':
      return (
        <>
          <span className={styles.hint}>
            Click to select a region. <b>Shift+click</b> to add, <b>Alt+click</b> to remove.
          </span>
          <SelectionButtons />
        </>
      );
    case 'crop':
      return (
        <>
          <div className={styles.grid4}>
            {[null, ...Object.keys(CROP_ASPECTS)].map((a) => (
              <button
                key={a ?? 'free'}
                type="button"
                aria-pressed={s.cropAspect === a}
                className={s.cropAspect === a ? styles.buttonOn : styles.button}
                onClick={() => s.setCropAspect(a)}
              >
                {a ?? 'Free'}
              </button>
            ))}
          </div>
          <div className={styles.row}>
            <button
              className={styles.button}
              type="button"
              onClick={() => {
                s.selectRetouchTool('edit');
                s.setCropAspect(null);
              }}
            >
              Cancel
            </button>
            <button className={styles.primary} type="button" onClick={() => void s.commitCrop()}>
              {t('retouch.apply')}
            </button>
          </div>
        </>
      );
    case 'reframe':
      return <span className={styles.hint}>Reframe mode active -- use canvas handles to extend the image</span>;
    case 'pan':
      return (
        <>
          <textarea
            rows={2}
            placeholder="Optional prompt..."
            value={s.zoomOutPrompt}
            onChange={(e) => s.setZoomOutPrompt(e.target.value)}
          />
          <div className={styles.grid4} style={{ gridTemplateColumns: 'repeat(3, 1fr)' }}>
            {DIRECTIONS.map(([label, title, dir], i) =>
              dir ? (
                <button
                  className={styles.button}
                  key={i}
                  type="button"
                  title={title}
                  disabled={s.zoomingOut || noImage}
                  onClick={() => void s.zoomOut(dir)}
                >
                  {label}
                </button>
              ) : (
                <span key={i} />
              ),
            )}
          </div>
          {s.zoomingOut && <span className={styles.hint}>Extending...</span>}
          {s.zoomOutError && <p className={styles.error}>{s.zoomOutError}</p>}
        </>
      );
    case 'zoom-out':
      return (
        <>
          <textarea
            rows={2}
            placeholder="Optional prompt..."
            value={s.zoomScalePrompt}
            onChange={(e) => s.setZoomScalePrompt(e.target.value)}
          />
          <div className={styles.row}>
            {[1.5, 2.5, 5].map((f) => (
              <button
                className={styles.button}
                key={f}
                type="button"
                title={`Zoom out ${f}x`}
                disabled={s.zoomScaling || noImage}
                onClick={() => void s.zoomScale(f)}
              >
                {s.zoomScaling ? '…' : `${f}x`}
              </button>
            ))}
          </div>
          {s.zoomScaleError && <p className={styles.error}>{s.zoomScaleError}</p>}
        </>
      );
    case 'resize':
      return (
        <button className={styles.button} type="button" disabled={noImage} onClick={onResize}>
          Resize...
        </button>
      );
    case 'face-swap':
      return <FaceSwapSection />;
    case 'remove-bg':
      return (
        <>
          <button className={styles.button} type="button" disabled={noImage || s.removingBg} onClick={() => void s.removeBackground()}>
            {s.removingBg ? 'Removing…' : 'Remove Background'}
          </button>
          {s.removeBgError && <p className={styles.error}>{s.removeBgError}</p>}
          <hr />
          <SaveAsCharacter />
        </>
      );
    case 'adjust':
      return <AdjustSection />;
    case 'restyle':
      return <RestylePicker />;
  }
}
