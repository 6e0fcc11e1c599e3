import { Modal } from '../dialogs/Modal';
import { useI18n } from '../i18n/context';
import { useUiStore } from '../stores/uiStore';
import styles from './ModePlaceholder.module.css';

/** Opens and closes like the settings dialog until that dialog lands. */
export function SettingsDialogPlaceholder() {
  const { t } = useI18n();
  const open = useUiStore((state) => state.settingsOpen);
  const setSettingsOpen = useUiStore((state) => state.setSettingsOpen);
  return (
    <Modal open={open} onClose={() => setSettingsOpen(false)} title={t('settings.title')}>
      <div className={styles.placeholder} data-placeholder="SettingsDialog">
        SettingsDialog
      </div>
    </Modal>
  );
}
