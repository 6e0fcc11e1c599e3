// The tool buttons, grouped; also the collapsed panel's strip of the Retouch mode.
import type { CollapsedStripProps } from '../../shell/layout/modeConfig';
import { RETOUCH_TOOL_GROUPS, RETOUCH_TOOLS, RETOUCH_TOOL_TITLES, type RetouchTool } from '../model';
import { useRetouchStore } from '../store';
import { RETOUCH_TOOL_ICONS } from './toolIcons';
import styles from './Retouch.module.css';

function ToolButton({ tool, onChoose }: { tool: RetouchTool; onChoose(tool: RetouchTool): void }) {
  const active = useRetouchStore((r) => (r.activeTool ?? 'edit') === tool);
  const Icon = RETOUCH_TOOL_ICONS[tool];
  return (
    <button
      type="button"
      title={RETOUCH_TOOL_TITLES[tool]}
      aria-label={RETOUCH_TOOL_TITLES[tool]}
      aria-pressed={active}
      className={`${styles.tool} ${active ? styles.toolOn : ''}`}
      onClick={() => onChoose(tool)}
    >
      <Icon />
    </button>
  );
}

export function ToolBar({ onChoose }: { onChoose(tool: RetouchTool): void }) {
  return (
    <>
      {RETOUCH_TOOL_GROUPS.map((g) => (
        <div key={g.title ?? 'more'} className={styles.group}>
          {g.title && <span className={styles.groupTitle}>{g.title}</span>}
          <div className={styles.tools}>
            {g.tools.map((t) => (
              <ToolButton key={t} tool={t} onChoose={onChoose} />
            ))}
          </div>
        </div>
      ))}
    </>
  );
}

/** Choosing a tool from the collapsed strip opens the panel on it. */
export function RetouchToolStrip({ expand }: CollapsedStripProps) {
  const choose = (tool: RetouchTool) => {
    useRetouchStore.getState().selectRetouchTool(tool);
    expand();
  };
  return (
    <div className={styles.strip} data-testid="retouch-tool-strip">
      {RETOUCH_TOOLS.map((t) => (
        <ToolButton key={t} tool={t} onChoose={choose} />
      ))}
    </div>
  );
}
