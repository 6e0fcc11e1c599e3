import { useI18n } from '../i18n/context';
import { EditorIcon } from './chromeIcons';
import styles from './EditorEntry.module.css';

export const EDITOR_TOOLTIP = 'Open the timeline editor: cut your clips, sounds and titles into one video';

/** The way into the timeline editor, which has no place on the rail or the landing grid. */
export function EditorEntry({ active = false, onOpen, testId = 'open-editor' }: { active?: boolean; onOpen: () => void; testId?: string }) {
  const { t } = useI18n();
  return (
    <button
      type="button"
      className={active ? `${styles.entry} ${styles.active}` : styles.entry}
      aria-pressed={active}
      title={EDITOR_TOOLTIP}
      data-testid={testId}
      onClick={onOpen}
    >
      <EditorIcon size={15} />
      <span>{t('nav.editor')}</span>
    </button>
  );
}
