import { useUiStore } from '../stores/uiStore';
import { MODE_TABLE } from './modeTable';
import { ViewBoundary } from './ViewBoundary';
import styles from './RightPanel.module.css';

function Chevron({ pointing }: { pointing: 'left' | 'right' }) {
  return (
    <svg viewBox="0 0 20 20" width="12" height="12" aria-hidden="true">
      <path
        d={pointing === 'right' ? 'M8 5l5 5-5 5' : 'M12 5l-5 5 5 5'}
        fill="none"
        stroke="currentColor"
        strokeWidth="1.5"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

/** The frame of the composer panel on the right, collapsible per mode. */
export function RightPanel() {
  const mode = useUiStore((state) => state.mode);
  const collapsed = useUiStore((state) => state.panelCollapsed[state.mode] === true);
  const togglePanelForMode = useUiStore((state) => state.togglePanelForMode);
  const placement = MODE_TABLE[mode];
  if (!placement?.panel) return null;
  const Panel = placement.panel;
  const Strip = placement.collapsedStrip;
  const toggle = () => togglePanelForMode();

  if (collapsed) {
    return (
      <aside className={Strip ? styles.strip : styles.collapsed} data-collapsed="true">
        <button type="button" className={Strip ? styles.stripToggle : styles.edgeToggle} aria-label="Expand panel" onClick={toggle}>
          <Chevron pointing="left" />
        </button>
        {Strip && <Strip expand={toggle} />}
      </aside>
    );
  }

  return (
    <aside className={styles.panel} data-collapsed="false">
      <button type="button" className={styles.edgeToggle} aria-label="Collapse panel" onClick={toggle}>
        <Chevron pointing="right" />
      </button>
      <div className={styles.content}>
        <ViewBoundary key={mode} name={`${mode} panel`}>
          <Panel />
        </ViewBoundary>
      </div>
    </aside>
  );
}
