import { AnimatePresence, m } from '../../shell/motion';
import { useEffect, useMemo, useRef, useState, type DragEvent } from 'react';
import { cancelQueueItem, outputUrl, uploadImage, uploadVideo } from '../../shell/api/client';
import type { QueueItem, StudioMode } from '../../shell/api/types';
import { friendlyError, friendlyJobError, showToast, ToastLaneFrame } from '../../shell/feedback';
import { modeConfig } from '../../shell/layout/modeConfig';
import { useUiStore } from '../../shell/stores';
import { checkPictureFile } from '../../shell/pictureFile';
import { mediaKindOfName } from '../model/media';
import { isGenerating, isStoppable } from '../../shell/format';
import { shouldFlash } from '../model/progress';
import { itemDownload, itemHasMedia, itemKind, itemOutputName, itemRowActions, selectedRowActions } from '../model/routes';
import { chooseCanvasView, classifyDrop, emptySubtitle, itemPromptText } from '../model/view';
import { characterSaver, saveOutputAsCharacter } from '../saveCharacter';
import { sendTo } from '../sendTo';
import { offeredRowActions } from '../targets';
import { ActionRow } from './ActionRow';
import { AudioPanel } from './AudioPanel';
import { CompareSlider } from './CompareSlider';
import { GenerationPreview } from './GenerationPreview';
import { GenerationProgress } from './GenerationProgress';
import { DropIcon, NoteIcon, PictureIcon, StopSquareIcon } from './icons';
import { OutputInfoPanel } from './OutputInfoPanel';
import { QueueStatusLabel } from './QueueStatusLabel';
import { useFollowedItem, useFollowedProgress } from './useFollowedItem';
import { ZoomPanView } from './ZoomPanView';
import styles from './OutputCanvas.module.css';

const NOTHING_FOLLOWED: readonly QueueItem[] = [];
const saveCharacter = (name: string, shot: number) => void saveOutputAsCharacter(name, shot, characterSaver());

/** The centre area of the make and refine modes: comparison, selected output, followed item or an invitation. */
export function OutputCanvas() {
  const mode = useUiStore((s) => s.mode);
  const canvasItemId = useUiStore((s) => s.canvasItemId);
  const selectedOutputFilename = useUiStore((s) => s.selectedOutputFilename);
  const quimbelCompare = useUiStore((s) => s.quimbelCompare);
  const setQuimbelCompare = useUiStore((s) => s.setQuimbelCompare);
  // Only the followed item is read, and its steps are followed by its bar and preview alone:
  // neither the updates of other jobs nor its own progress redraw the canvas.
  const followed = useFollowedItem(canvasItemId);

  const view = chooseCanvasView({
    mode,
    quimbelCompare,
    selectedOutputFilename,
    canvasItemId,
    items: followed ? [followed] : NOTHING_FOLLOWED,
  });
  const item = view.kind === 'item' ? view.item : null;

  const [infoOpen, setInfoOpen] = useState(false);
  const [dragOver, setDragOver] = useState(false);
  const flash = useCompletionFlash(item?.status ?? null, view.kind === 'empty');

  // The info panel belongs to one followed item or selection.
  const [infoOwner, setInfoOwner] = useState(`${canvasItemId}|${selectedOutputFilename}`);
  const owner = `${canvasItemId}|${selectedOutputFilename}`;
  if (owner !== infoOwner) {
    setInfoOwner(owner);
    setInfoOpen(false);
  }

  const takesDrops = (view.kind === 'item' || view.kind === 'empty') && modeConfig(mode).drop !== undefined;
  const drop = useDrops(mode, setDragOver);

  let content;
  if (view.kind === 'compare') {
    content = <CompareSlider sourceUrl={view.pair.sourceUrl} resultUrl={view.pair.resultUrl} onClose={() => setQuimbelCompare(null)} />;
  } else if (view.kind === 'selected') {
    content = <SelectedOutputView filename={view.filename} />;
  } else if (item) {
    content = (
      <AnimatePresence mode="wait">
        <m.div
          key={item.id}
          className={styles.itemBlock}
          initial={{ opacity: 0 }}
          animate={{ opacity: 1 }}
          exit={{ opacity: 0 }}
          transition={{ duration: 0.2 }}
        >
          <ItemView item={item} mode={mode} flash={flash} infoOpen={infoOpen} setInfoOpen={setInfoOpen} />
        </m.div>
      </AnimatePresence>
    );
  } else {
    content = <EmptyView mode={mode} />;
  }

  // Toasts stand in the canvas's lower left; the canvas ends above them, so a waiting job's Stop
  // or a picture's actions never sit under one.
  return (
    <ToastLaneFrame>
      <main className={styles.canvas} data-testid="output-canvas" data-view={view.kind} {...(takesDrops ? drop : {})}>
        <div className={styles.column}>{content}</div>
        {takesDrops && dragOver && (
          <div className={styles.dropOverlay}>
            <div className={styles.dropFrame}>
              <DropIcon size={40} />
              <span>{modeConfig(mode).drop?.hint}</span>
            </div>
          </div>
        )}
      </main>
    </ToastLaneFrame>
  );
}

function useCompletionFlash(status: string | null, empty: boolean): boolean {
  const [flash, setFlash] = useState(false);
  const lastStatus = useRef<string | null>(null);
  useEffect(() => {
    if (empty) {
      lastStatus.current = null;
      return;
    }
    if (status === null) return;
    const last = lastStatus.current;
    lastStatus.current = status;
    if (!shouldFlash(last, status)) return;
    setFlash(true);
    const timer = setTimeout(() => setFlash(false), 600);
    return () => {
      clearTimeout(timer);
      setFlash(false);
    };
  }, [status, empty]);
  return flash;
}

function useDrops(mode: StudioMode, setDragOver: (on: boolean) => void) {
  return {
    onDragOver: (e: DragEvent) => {
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
      setDragOver(true);
    },
    onDragLeave: (e: DragEvent) => {
      // Moving between children fires leave events too; only leaving the canvas counts.
      const next = e.relatedTarget as Node | null;
      if (!next || !(e.currentTarget as Node).contains(next)) setDragOver(false);
    },
    onDrop: async (e: DragEvent) => {
      e.preventDefault();
      setDragOver(false);
      const file = e.dataTransfer.files?.[0];
      if (!file) return;
      const rule = modeConfig(mode).drop;
      const decision = classifyDrop(rule, file.type);
      if (!rule || !decision) return;
      if (decision.kind === 'reject') {
        showToast(decision.message, 'error');
        return;
      }
      try {
        if (decision.kind === 'image') await checkPictureFile(file);
        const answer = decision.kind === 'video' ? await uploadVideo(file) : await uploadImage(file);
        rule.uploaded(answer.filename, decision.kind, answer.path);
      } catch (err) {
        showToast(friendlyError(err, 'Upload'), 'error');
      }
    },
  };
}

function EmptyView({ mode }: { mode: StudioMode }) {
  return (
    <div className={styles.empty}>
      <span className={styles.emptyIcon}>
        <PictureIcon size={56} />
      </span>
      <h2 className={styles.emptyTitle}>Awaiting your vision</h2>
      <p className={styles.emptySubtitle}>{emptySubtitle(modeConfig(mode).drop)}</p>
    </div>
  );
}

function SelectedOutputView({ filename }: { filename: string }) {
  const url = outputUrl(filename);
  const kind = mediaKindOfName(filename);
  const actions = offeredRowActions(selectedRowActions(filename));
  return (
    <>
      {kind === 'audio' ? (
        <AudioPanel src={url} />
      ) : kind === 'video' ? (
        <video className={styles.media} src={url} controls autoPlay loop />
      ) : (
        <img className={styles.media} src={url} alt={filename} />
      )}
      <ActionRow
        actions={actions}
        name={filename}
        kind={kind}
        download={{ url, filename }}
        onRoute={sendTo}
        onSaveCharacter={saveCharacter}
      />
    </>
  );
}

interface ItemViewProps {
  item: QueueItem;
  mode: StudioMode;
  flash: boolean;
  infoOpen: boolean;
  setInfoOpen: (open: boolean) => void;
}

function ItemView({ item, mode, flash, infoOpen, setInfoOpen }: ItemViewProps) {
  const generating = isGenerating(item.status);
  const hasMedia = itemHasMedia(item);
  const prompt = itemPromptText(item);
  const flashClass = flash ? styles.flash : '';
  // The wording also logs, so it runs once per error text rather than on every render.
  const errorText = useMemo(() => (item.error ? friendlyJobError(item.error, 'Generation') : null), [item.error]);

  let media = null;
  if (item.video_url) {
    media = <video className={`${styles.media} ${flashClass}`} src={item.video_url} controls autoPlay loop />;
  } else if (item.audio_url) {
    media = <AudioPanel src={item.audio_url} />;
  } else if (item.image_url) {
    media = (
      <ZoomPanView resetKey={item.id} disabled={mode === 'video'}>
        <img className={`${styles.media} ${flashClass}`} src={item.image_url} alt="Generated output" draggable={false} />
      </ZoomPanView>
    );
  } else if (generating && item.mode === 'harnoval') {
    media = (
      <span className={styles.soundPending}>
        <NoteIcon size={64} />
      </span>
    );
  } else if (generating) {
    media = <GenerationPreview item={item} />;
  }

  return (
    <>
      <div className={styles.statusRow}>
        <QueueStatusLabel item={item} />
        {generating && <span className={styles.pulse} aria-hidden />}
      </div>
      <FollowedProgress id={item.id} />
      {isStoppable(item.status) && <StopButton id={item.id} />}
      {media && (
        <div className={`${styles.mediaFrame} ${infoOpen && hasMedia ? styles.withInfo : ''}`}>
          {media}
          <AnimatePresence>
            {infoOpen && hasMedia && <OutputInfoPanel key="info" item={item} onClose={() => setInfoOpen(false)} />}
          </AnimatePresence>
        </div>
      )}
      {hasMedia && (
        <ActionRow
          actions={offeredRowActions(itemRowActions(item))}
          name={itemOutputName(item)}
          kind={itemKind(item) ?? 'picture'}
          download={itemDownload(item)}
          onRoute={sendTo}
          onSaveCharacter={saveCharacter}
          infoOpen={infoOpen}
          onToggleInfo={() => setInfoOpen(!infoOpen)}
        />
      )}
      {errorText && <p className={styles.error}>{errorText}</p>}
      {prompt !== null && (
        <div className={styles.promptBlock}>
          <div className={styles.divider}>
            <span>Prompt</span>
          </div>
          <p className={styles.prompt}>{prompt}</p>
          {item.enhanced_prompt && (
            <p className={styles.enhanced}>
              <span className={styles.enhancedLabel}>Enhanced:</span> {item.enhanced_prompt}
            </p>
          )}
        </div>
      )}
    </>
  );
}

function FollowedProgress({ id }: { id: string }) {
  const progress = useFollowedProgress(id);
  return progress && <GenerationProgress {...progress} />;
}

function StopButton({ id }: { id: string }) {
  const stop = async () => {
    showToast('Stopping generation...', 'info');
    try {
      await cancelQueueItem(id);
    } catch (err) {
      console.error('Stop failed:', err);
      showToast('Failed to stop generation', 'error');
    }
  };
  return (
    <button type="button" className={styles.stop} aria-label="Stop generation" onClick={stop}>
      <StopSquareIcon />
      Stop
    </button>
  );
}
