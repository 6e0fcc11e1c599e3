import { useEffect, useRef, useState } from 'react';
import { API_BASE } from '../../shell/api/config';
import { deleteOutput, outputUrl } from '../../shell/api/client';
import type { OutputRecord } from '../../shell/api/types';
import { friendlyError, showToast } from '../../shell/feedback';
import { useQueueStore } from '../../shell/stores';
import { useCharacterStore } from '../../characters';
import { jobLabel } from '../../shell/layout/modeConfig';
import { modelLabel, styleName } from '../model/gallery';
import { characterChips } from '../model/info';
import { galleryRouteLabels, galleryRoutes, offersReuse } from '../model/routes';
import { reuseAll, reusePrompt, sendTo } from '../sendTo';
import { isTargetBuilt } from '../targets';
import { useFocusHold, useEscapeKey } from '../../shell/dialogs';
import { CharacterChips } from '../views/CharacterChips';
import { ArrowLeftIcon, ArrowRightIcon, NoteIcon, StarIcon } from '../views/icons';
import styles from './GalleryDetail.module.css';

interface Props {
  output: OutputRecord;
  onClose: () => void;
  onPrev?: () => void;
  onNext?: () => void;
  isFav: boolean;
  onToggleFav: () => void;
}

export function GalleryDetail({ output, onClose, onPrev, onNext, isFav, onToggleFav }: Props) {
  const styleEntries = useQueueStore((s) => s.styles);
  const refreshOutputs = useQueueStore((s) => s.refreshOutputs);
  const characters = useCharacterStore((s) => s.characters);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const deletingRef = useRef(false);
  const confirmBox = useFocusHold<HTMLDivElement>(confirmOpen);

  const url = outputUrl(output.filename);
  const kind = output.type === 'video' ? 'video' : output.type === 'audio' ? 'audio' : 'picture';
  const chips = characterChips(characters, output.character_ids);
  const routes = galleryRoutes(output).filter(isTargetBuilt);

  useEscapeKey(() => (confirmOpen ? setConfirmOpen(false) : onClose()));

  const arrows = useRef({ onPrev, onNext, confirmOpen });
  useEffect(() => {
    arrows.current = { onPrev, onNext, confirmOpen };
  });
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { onPrev: prev, onNext: next, confirmOpen: confirming } = arrows.current;
      if (confirming) return;
      if (e.key === 'ArrowLeft' && prev) prev();
      else if (e.key === 'ArrowRight' && next) next();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  const moveToTrash = async () => {
    if (deletingRef.current) return;
    deletingRef.current = true;
    setDeleting(true);
    try {
      await deleteOutput(output.filename);
    } catch (err) {
      // The file is still there: say so instead of closing as if it had gone.
      showToast(friendlyError(err, 'Delete'), 'error');
      deletingRef.current = false;
      setDeleting(false);
      setConfirmOpen(false);
      return;
    }
    try {
      await refreshOutputs();
    } catch {
      // The file is gone either way; the next refresh brings the list in line.
    }
    deletingRef.current = false;
    setDeleting(false);
    setConfirmOpen(false);
    onClose();
  };

  const style = styleName(styleEntries, output.style);

  return (
    <div className={styles.detail} data-testid="gallery-detail" data-filename={output.filename}>
      <div className={styles.mediaArea}>
        {kind === 'audio' ? (
          <div className={styles.audioBox}>
            <NoteIcon size={48} />
            <audio className={styles.audio} src={url} controls autoPlay />
          </div>
        ) : kind === 'video' ? (
          <video className={styles.media} src={url} controls autoPlay loop />
        ) : (
          <img className={styles.media} src={url} alt={output.prompt || output.filename} />
        )}
        {onPrev && (
          <button type="button" className={`${styles.arrow} ${styles.left}`} aria-label="Previous output" onClick={onPrev}>
            <ArrowLeftIcon size={22} />
          </button>
        )}
        {onNext && (
          <button type="button" className={`${styles.arrow} ${styles.right}`} aria-label="Next output" onClick={onNext}>
            <ArrowRightIcon size={22} />
          </button>
        )}
      </div>

      <aside className={styles.sidebar}>
        <button type="button" className={styles.back} onClick={onClose}>
          Back to Gallery
        </button>

        <section className={styles.section}>
          <h3 className={styles.sectionTitle}>Details</h3>
          <Row label="Mode" value={jobLabel(output, 'gallery')} />
          {output.model && <Row label="Model" value={modelLabel(output.model)} />}
          <Row label="Style" value={style ?? '—'} />
          <Row label="Aspect" value={output.aspect_ratio || '—'} />
          {output.camera_angle && <Row label="Camera" value={output.camera_angle} />}
          {chips.length > 0 && (
            <div className={styles.row}>
              <span className={styles.key}>Characters</span>
              <CharacterChips chips={chips} />
            </div>
          )}
        </section>

        {output.prompt && (
          <section className={styles.section}>
            <h3 className={styles.sectionTitle}>Prompt</h3>
            <p className={styles.text}>{output.prompt}</p>
            {output.enhanced_prompt && (
              <>
                <h3 className={styles.sectionTitle}>Enhanced</h3>
                <p className={styles.text}>{output.enhanced_prompt}</p>
              </>
            )}
            {output.lyrics && (
              <>
                <h3 className={styles.sectionTitle}>Lyrics</h3>
                <p className={`${styles.text} ${styles.lyrics}`}>{output.lyrics}</p>
              </>
            )}
          </section>
        )}

        <section className={styles.section}>
          <h3 className={styles.sectionTitle}>Actions</h3>
          <div className={styles.actions}>
            <a className={styles.action} href={url} download={output.filename} title="Download">
              Download
            </a>
            <button type="button" className={`${styles.action} ${isFav ? styles.actionOn : ''}`} onClick={onToggleFav}>
              <StarIcon filled={isFav} size={14} />
              {isFav ? 'Unfavorite' : 'Favorite'}
            </button>
            {routes.map((route) => (
              <button
                key={route}
                type="button"
                className={styles.action}
                onClick={() => {
                  sendTo(route, output.filename, kind);
                  onClose();
                }}
              >
                {galleryRouteLabels[route]}
              </button>
            ))}
            {output.log_file && (
              <button
                type="button"
                className={styles.action}
                onClick={() => window.open(`${API_BASE}/outputs/logs/${output.log_file}`, '_blank')}
              >
                View Log
              </button>
            )}
            <button type="button" className={`${styles.action} ${styles.danger}`} onClick={() => setConfirmOpen(true)}>
              Delete
            </button>
          </div>
        </section>

        {offersReuse(output) && isTargetBuilt('reuse') && (
          <section className={styles.reuse}>
            <button
              type="button"
              className={styles.reuseButton}
              onClick={() => {
                reusePrompt(output);
                onClose();
              }}
            >
              Reuse Prompt
            </button>
            <button
              type="button"
              className={styles.reuseButton}
              onClick={() => {
                reuseAll(output);
                onClose();
              }}
            >
              Reuse All
            </button>
          </section>
        )}
      </aside>

      {confirmOpen && (
        <div className={styles.confirmLayer}>
          <div ref={confirmBox} className={styles.confirmCard} role="alertdialog" aria-modal="true" aria-labelledby="gallery-trash-title">
            <h3 id="gallery-trash-title" className={styles.confirmTitle}>
              Move to Trash?
            </h3>
            <p className={styles.confirmText}>This file will be moved to your system Trash.</p>
            <div className={styles.confirmButtons}>
              <button type="button" className={styles.cancel} onClick={() => setConfirmOpen(false)}>
                Cancel
              </button>
              <button type="button" className={styles.trash} disabled={deleting} onClick={moveToTrash}>
                {deleting ? 'Moving...' : 'Move to Trash'}
              </button>
            </div>
          </div>
        </div>
      )}
    </div>
  );
}

function Row({ label, value }: { label: string; value: string }) {
  return (
    <div className={styles.row}>
      <span className={styles.key}>{label}</span>
      <span className={styles.value} title={value}>
        {value}
      </span>
    </div>
  );
}
