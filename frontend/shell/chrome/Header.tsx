import { useI18n } from '../i18n/context';
import { modeSpec } from '../layout/modeSpec';
import { useUiStore } from '../stores/uiStore';
import { ConsoleMenu } from './ConsoleMenu';
import { GenerationsMenu } from './GenerationsMenu';
import { GpuReadout } from './GpuReadout';
import styles from './Header.module.css';

export function Header() {
  const { t } = useI18n();
  const mode = useUiStore((state) => state.mode);
  return (
    <header className={styles.header}>
      <h1 className={styles.title}>{t(modeSpec(mode).titleKey)}</h1>
      <div />
      <div className={styles.right}>
        <GpuReadout />
        <ConsoleMenu />
        <GenerationsMenu />
      </div>
    </header>
  );
}
