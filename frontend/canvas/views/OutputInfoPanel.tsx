import { m } from '../../shell/motion';
import type { QueueItem } from '../../shell/api/types';
import { useQueueStore } from '../../shell/stores';
import { useCharacterStore } from '../../characters';
import { styleName } from '../model/gallery';
import { jobLabel } from '../../shell/layout/modeConfig';
import { characterChips, infoPrompt } from '../model/info';
import { useEscapeKey } from '../../shell/dialogs';
import { CharacterChips } from './CharacterChips';
import styles from './OutputInfoPanel.module.css';

interface Props {
  item: QueueItem;
  onClose: () => void;
}

/** How a followed queue item was made, over the bottom of its media. */
export function OutputInfoPanel({ item, onClose }: Props) {
  const styleEntries = useQueueStore((s) => s.styles);
  const characters = useCharacterStore((s) => s.characters);
  useEscapeKey(onClose);

  const style = styleName(styleEntries, item.style) ?? '';
  const chips = characterChips(characters, item.character_ids);
  const velunt = item.mode === 'velunt';

  return (
    <m.div
      className={styles.sheet}
      role="dialog"
      aria-label="Output info"
      initial={{ y: '100%', opacity: 0 }}
      animate={{ y: 0, opacity: 1 }}
      exit={{ y: '100%', opacity: 0 }}
      transition={{ duration: 0.25, ease: [0.4, 0, 0.2, 1] }}
    >
      <button type="button" className={styles.close} aria-label="Close info panel" onClick={onClose}>
        ×
      </button>
      <div className={styles.column}>
        <h3 className={styles.title}>Details</h3>
        <dl className={styles.rows}>
          <Row label="Aspect Ratio" value={item.aspect_ratio ?? ''} />
          <Row label="Style / LoRA" value={style} />
          <Row label="Mode" value={jobLabel(item, 'info')} />
          {item.seed != null && <Row label="Seed" value={String(item.seed)} />}
          {item.camera_movement && <Row label="Camera" value={item.camera_movement} />}
          {chips.length > 0 && (
            <div className={styles.row}>
              <dt>Characters</dt>
              <dd>
                <CharacterChips chips={chips} />
              </dd>
            </div>
          )}
        </dl>
      </div>
      <div className={styles.column}>
        {velunt ? (
          <>
            <h3 className={styles.title}>Preset</h3>
            <p className={styles.text}>{style}</p>
            {item.enhanced_prompt && (
              <>
                <h3 className={styles.title}>Generated Prompt</h3>
                <p className={styles.text}>{item.enhanced_prompt}</p>
              </>
            )}
          </>
        ) : (
          <>
            <h3 className={styles.title}>Prompt</h3>
            <p className={styles.text}>{infoPrompt(item)}</p>
            {item.enhanced_prompt && (
              <>
                <h3 className={styles.title}>Enhanced</h3>
                <p className={styles.text}>{item.enhanced_prompt}</p>
              </>
            )}
          </>
        )}
      </div>
    </m.div>
  );
}

function Row({ label, value }: { label: string; value: string }) {
  return (
    <div className={styles.row}>
      <dt>{label}</dt>
      <dd>{value}</dd>
    </div>
  );
}
