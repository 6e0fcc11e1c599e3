import { Modal } from '../../shell/dialogs';
import styles from './EditorProjectList.module.css';

interface Props {
  name: string | null;
  onCancel: () => void;
  onDelete: () => void;
}

/** Asks before a project is deleted; the backdrop and Escape cancel. */
export function DeleteEditorProjectDialog({ name, onCancel, onDelete }: Props) {
  return (
    <Modal open={name !== null} onClose={onCancel} title="Delete Project">
      <p className={styles.confirmText}>Are you sure you want to delete &quot;{name}&quot;? This action cannot be undone.</p>
      <div className={styles.confirmButtons}>
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className={styles.danger} onClick={onDelete}>
          Delete
        </button>
      </div>
    </Modal>
  );
}
