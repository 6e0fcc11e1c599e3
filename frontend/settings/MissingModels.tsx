import { useUiStore } from '../shell/stores';
import { batchProgress, missingModelsLabel } from './model/inventory';
import { useSettingsDialogStore } from './settingsDialogStore';
import styles from './SettingsModal.module.css';

/** The batch download of every model the component check found missing, and its progress. */
export function MissingModels() {
  const missing = useSettingsDialogStore((s) => s.missingModels);
  const running = useSettingsDialogStore((s) => s.downloadingMissing);
  const downloadMissing = useSettingsDialogStore((s) => s.downloadMissing);
  const total = useUiStore((s) => s.modelDownloadsTotal);
  const completed = useUiStore((s) => s.modelDownloadsCompleted);
  const failed = useUiStore((s) => s.modelDownloadsFailed);
  const progress = total > 0 ? batchProgress({ total, completed, failed }) : null;
  return (
    <>
      {missing.length > 0 && !running && total === 0 && (
        <button type="button" className={styles.missing} onClick={() => void downloadMissing()}>
          {missingModelsLabel(missing.length)}
        </button>
      )}
      {progress && (
        <div className={styles.progress} data-testid="model-progress">
          <p>{progress.line}</p>
          {progress.finished && <p>All downloads finished. Please restart the app to apply changes.</p>}
        </div>
      )}
    </>
  );
}
