import { Tooltip } from '../dialogs/Tooltip';
import { useI18n } from '../i18n/context';
import { entryGroups, type ModeEntry } from '../layout/modeConfig';
import { useUiStore } from '../stores/uiStore';
import { SettingsIcon } from './chromeIcons';
import { switchModeFromRail } from './railSwitch';
import { useBusyModes } from './useBusyModes';
import styles from './Rail.module.css';

// The logo's name begins with the name it shows (speech users say what they see).
const LOGO_LABEL = 'Ostrelo: Show landing';

function RailButton({ entry, active, busy, expanded }: { entry: ModeEntry; active: boolean; busy: boolean; expanded: boolean }) {
  const { t } = useI18n();
  const label = t(entry.entry.railLabelKey ?? entry.config.titleKey);
  const Icon = entry.entry.icon;
  const button = (
    <button
      type="button"
      className={active ? `${styles.entry} ${styles.modeBtnActive}` : styles.entry}
      aria-label={label}
      aria-current={active ? 'page' : undefined}
      data-mode={entry.mode}
      onClick={() => {
        const { mode, setMode } = useUiStore.getState();
        switchModeFromRail(mode, entry.mode, setMode);
      }}
    >
      <Icon />
      {expanded && <span className={styles.label}>{label}</span>}
      {(active || busy) && <span className={active ? styles.dotActive : styles.dotBusy} data-busy={!active} />}
    </button>
  );
  return expanded ? (
    button
  ) : (
    <Tooltip text={label} position="right">
      {button}
    </Tooltip>
  );
}

export function Rail() {
  const { t } = useI18n();
  const mode = useUiStore((state) => state.mode);
  const expanded = useUiStore((state) => state.railExpanded);
  const toggleRail = useUiStore((state) => state.toggleRail);
  const setShowLanding = useUiStore((state) => state.setShowLanding);
  const setSettingsOpen = useUiStore((state) => state.setSettingsOpen);
  const busy = useBusyModes();

  return (
    <nav className={styles.rail} data-expanded={expanded}>
      <button type="button" className={styles.logo} aria-label={LOGO_LABEL} onClick={() => setShowLanding(true)}>
        <span className={styles.logoInitial}>O</span>
        {expanded && <span className={styles.logoRest}>strelo</span>}
      </button>
      <div className={styles.groups}>
        {entryGroups().map((group) => (
          <div key={group.category} className={styles.group}>
            {group.entries.map((entry) => (
              <RailButton key={entry.mode} entry={entry} active={entry.mode === mode} busy={busy.has(entry.mode)} expanded={expanded} />
            ))}
          </div>
        ))}
      </div>
      <Tooltip text={t('nav.settings')} position="right">
        <button type="button" className={styles.entry} aria-label={t('nav.settings')} onClick={() => setSettingsOpen(true)}>
          <SettingsIcon />
          {expanded && <span className={styles.label}>{t('nav.settings')}</span>}
        </button>
      </Tooltip>
      <button type="button" className={styles.toggle} aria-label={expanded ? 'Collapse sidebar' : 'Expand sidebar'} onClick={toggleRail}>
        <svg viewBox="0 0 20 20" width="12" height="12" aria-hidden="true" className={styles.toggleArrow}>
          <path d="M12 5l-5 5 5 5" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round" />
        </svg>
      </button>
    </nav>
  );
}
