import { useI18n } from '../i18n/context';
import { modeConfig } from '../layout/modeConfig';
import { useUiStore } from '../stores/uiStore';
import { ConsoleMenu } from './ConsoleMenu';
import { EditorEntry } from './EditorEntry';
import { GenerationsMenu } from './GenerationsMenu';
import { GpuReadout } from './GpuReadout';
import styles from './Header.module.css';
import { switchModeFromRail } from './railSwitch';

export function Header() {
  const { t } = useI18n();
  const mode = useUiStore((state) => state.mode);
  return (
    <header className={styles.header}>
      <h1 className={styles.title}>{t(modeConfig(mode).titleKey)}</h1>
      <div />
      <div className={styles.right}>
        <GpuReadout />
        <EditorEntry
          active={mode === 'fiskarel'}
          onOpen={() => {
            // Leaving a mode this way frees its models like the rail does.
            const { mode: current, setMode } = useUiStore.getState();
            switchModeFromRail(current, 'fiskarel', setMode);
          }}
        />
        <ConsoleMenu />
        <GenerationsMenu />
      </div>
    </header>
  );
}
