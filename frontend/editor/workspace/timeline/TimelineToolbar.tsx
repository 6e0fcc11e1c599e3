import { memo, useState } from 'react';
import { useEscapeKey } from '../../../shell/dialogs';
import { useEditorStore } from '../../store/editorStore';
import { ToolIcon } from './ToolIcon';
import { primaryTools, trimTools } from './tools';
import styles from './Timeline.module.css';

export const TimelineToolbar = memo(function TimelineToolbar() {
  const tool = useEditorStore((s) => s.activeTool);
  const snap = useEditorStore((s) => s.snapEnabled);
  const zoom = useEditorStore((s) => s.zoomLevel);
  const [trimOpen, setTrimOpen] = useState(false);
  useEscapeKey(() => setTrimOpen(false), trimOpen);
  const s = () => useEditorStore.getState();
  const trimActive = trimTools.some((t) => t.id === tool);
  return (
    <div className={styles.toolbar}>
      {primaryTools.map((t) => (
        <button
          key={t.id}
          type="button"
          title={`${t.label} (${t.key})`}
          aria-pressed={tool === t.id}
          className={tool === t.id ? styles.toolActive : styles.tool}
          onClick={() => s().setActiveTool(t.id)}
        >
          <ToolIcon tool={t.id} />
        </button>
      ))}
      <div className={styles.trimAnchor}>
        <button
          type="button"
          title="Trim tools"
          aria-expanded={trimOpen}
          className={trimActive ? styles.toolActive : styles.tool}
          onClick={() => setTrimOpen(!trimOpen)}
        >
          <ToolIcon tool="trim" />
        </button>
        {trimOpen && (
          <div className={styles.trimMenu} role="menu">
            {trimTools.map((t) => (
              <button
                key={t.id}
                type="button"
                role="menuitem"
                className={tool === t.id ? styles.menuItemActive : styles.menuItem}
                onClick={() => {
                  s().setActiveTool(t.id);
                  setTrimOpen(false);
                }}
              >
                <ToolIcon tool={t.id} />
                <span>{t.label}</span>
                <span className={styles.shortcut}>{t.key}</span>
              </button>
            ))}
          </div>
        )}
      </div>
      <span className={styles.sep} />
      <button
        type="button"
        title={snap ? 'Snap on' : 'Snap off'}
        aria-pressed={snap}
        className={snap ? styles.toolActive : styles.tool}
        onClick={() => s().setSnapEnabled(!snap)}
      >
        ⊓
      </button>
      <span className={styles.sep} />
      <input
        className={styles.zoom}
        type="range"
        min={5}
        max={500}
        value={Math.min(500, zoom)}
        title={`Zoom: ${Math.round(zoom)}px/s`}
        aria-label="Zoom"
        onChange={(e) => s().setZoomLevel(Number(e.target.value))}
      />
    </div>
  );
});
