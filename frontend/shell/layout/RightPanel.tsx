import { useEffect, useRef } from 'react';
import { useUiStore } from '../stores/uiStore';
import { modeConfig } from './modeConfig';
import { ModeView } from './ModeView';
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

/**
 * The frame of the composer panel on the right, collapsible per mode. Collapsing hides the
 * panel but keeps it mounted, so a typed prompt or a chosen frame is still there when it
 * opens again; leaving the mode starts the next one afresh.
 */
export function RightPanel() {
  const mode = useUiStore((state) => state.mode);
  const collapsed = useUiStore((state) => state.panelCollapsed[state.mode] === true);
  const togglePanelForMode = useUiStore((state) => state.togglePanelForMode);
  const chosen = useUiStore((state) => !state.showLanding);
  const content = useRef<HTMLDivElement>(null);
  // A hidden panel stays mounted, so what it was playing would go on unseen.
  useEffect(() => {
    if (collapsed) content.current?.querySelectorAll<HTMLMediaElement>('audio, video').forEach((media) => media.pause());
  }, [collapsed]);
  const placement = modeConfig(mode);
  if (!placement.panel) return null;
  const Strip = placement.collapsedStrip;
  const toggle = () => togglePanelForMode();
  const frame = !collapsed ? styles.panel : Strip ? styles.strip : styles.collapsed;
  const toggleClass = collapsed && Strip ? styles.stripToggle : styles.edgeToggle;

  return (
    <aside className={frame} data-collapsed={collapsed ? 'true' : 'false'}>
      <button type="button" className={toggleClass} aria-label={collapsed ? 'Expand panel' : 'Collapse panel'} onClick={toggle}>
        <Chevron pointing={collapsed ? 'left' : 'right'} />
      </button>
      {collapsed && Strip && <Strip expand={toggle} />}
      <div ref={content} className={styles.content} hidden={collapsed} data-testid="right-panel-content">
        {chosen && <ModeView key={mode} name={`${mode} panel`} view={placement.panel} />}
      </div>
    </aside>
  );
}
