import { useState, type ReactNode } from 'react';
import type { MediaKind } from '../model/media';
import { rowActionTitles, type RowAction, type SendRoute } from '../model/routes';
import { characterAngleOptions } from '../saveCharacter';
import { DownloadButton } from './DownloadButton';
import { InfoIcon, LandscapeIcon, NotesIcon, PencilIcon, PersonPlusIcon, PlayIcon, SparkleIcon } from './icons';
import styles from './actions.module.css';

const icons: Record<Exclude<RowAction, 'download'>, ReactNode> = {
  animate: <PlayIcon />,
  retouch: <PencilIcon />,
  enhance: <SparkleIcon />,
  retexture: <LandscapeIcon />,
  videoToAudio: <NotesIcon />,
  saveCharacter: <PersonPlusIcon />,
  info: <InfoIcon />,
};

export interface ActionRowProps {
  actions: readonly RowAction[];
  /** The output the routes act on, and its kind. */
  name: string;
  kind: MediaKind;
  download: { url: string; filename: string } | null;
  onRoute: (route: SendRoute, name: string, kind: MediaKind) => void;
  onSaveCharacter: (name: string, shotNumber: number) => void;
  infoOpen?: boolean;
  onToggleInfo?: () => void;
}

/** The centred row of round buttons under a followed item or a selected output. */
export function ActionRow({ actions, name, kind, download, onRoute, onSaveCharacter, infoOpen, onToggleInfo }: ActionRowProps) {
  const [pickerOpen, setPickerOpen] = useState(false);

  return (
    <div className={styles.row} role="toolbar" aria-label="Output actions">
      {actions.map((action) => {
        if (action === 'download') {
          return download ? <DownloadButton key={action} url={download.url} filename={download.filename} /> : null;
        }
        const title = rowActionTitles[action];
        if (action === 'saveCharacter') {
          return (
            <div key={action} className={styles.pickerAnchor}>
              <button
                type="button"
                className={`${styles.iconButton} ${pickerOpen ? styles.active : ''}`}
                title={title}
                aria-label={title}
                aria-expanded={pickerOpen}
                onClick={() => setPickerOpen((open) => !open)}
              >
                {icons.saveCharacter}
              </button>
              {pickerOpen && (
                <div className={styles.picker} role="menu" aria-label="Character angle">
                  {characterAngleOptions.map((o) => (
                    <button
                      key={o.shot}
                      type="button"
                      role="menuitem"
                      className={styles.pickerItem}
                      onClick={() => {
                        setPickerOpen(false);
                        onSaveCharacter(name, o.shot);
                      }}
                    >
                      {o.label}
                    </button>
                  ))}
                </div>
              )}
            </div>
          );
        }
        if (action === 'info') {
          return (
            <button
              key={action}
              type="button"
              className={`${styles.iconButton} ${infoOpen ? styles.active : ''}`}
              title={title}
              aria-label={title}
              aria-pressed={!!infoOpen}
              onClick={onToggleInfo}
            >
              {icons.info}
            </button>
          );
        }
        return (
          <button
            key={action}
            type="button"
            className={styles.iconButton}
            title={title}
            aria-label={title}
            onClick={() => onRoute(action, name, kind)}
          >
            {icons[action]}
          </button>
        );
      })}
    </div>
  );
}
