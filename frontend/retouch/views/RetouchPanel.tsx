// The right panel of the Retouch mode: guide, history, sources, tools, the active tool's
// settings, and saving.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { downloadBlob, takeChosenFile } from '../../shell/media';
import { useQueueStore } from '../../shell/stores';
import { GalleryPicker, GuideExample, GuideSection } from '../../widgets';
import { canRedoStep, canUndoStep, type RetouchTool } from '../model';
import { useRetouchStore } from '../store';
import { PictureCanvas } from './PictureCanvas';
import { ResizeDialog } from './ResizeDialog';
import { ToolBar } from './ToolBar';
import { ToolContext } from './ToolContext';
import styles from './Retouch.module.css';

function SaveButtons() {
  const s = useRetouchStore(useShallow((r) => ({ image: r.currentImage, save: r.saveToGallery, file: r.pictureFile })));
  const [saving, setSaving] = useState(false);
  const [label, setLabel] = useState<string | null>(null);
  const save = async () => {
    setLabel(null);
    setSaving(true);
    try {
      await s.save();
      setLabel('Saved!');
      setTimeout(() => setLabel(null), 2000);
    } catch {
      setLabel('Failed');
    } finally {
      setSaving(false);
    }
  };
  return (
    <div className={styles.bottom}>
      <button className={styles.primary} type="button" disabled={!s.image || saving} onClick={() => void save()}>
        {saving ? 'Saving…' : (label ?? 'Save to Gallery')}
      </button>
      {s.image && (
        <button
          className={styles.download}
          type="button"
          onClick={() =>
            void s.file().then(
              (png) => downloadBlob('brisquel_edit.png', png),
              () => setLabel('Failed'),
            )
          }
        >
          Download
        </button>
      )}
    </div>
  );
}

export function RetouchPanel() {
  const s = useRetouchStore(
    useShallow((r) => ({
      activeTool: r.activeTool,
      first: r.history[0] ?? null,
      undoable: canUndoStep(r),
      redoable: canRedoStep(r),
      overlays: r.floatingOverlays.length,
      undo: r.undo,
      redo: r.redo,
      select: r.selectRetouchTool,
      setShowingSource: r.setShowingSource,
      loadFromFile: r.loadFromFile,
      loadFromFilename: r.loadFromFilename,
      loadLutList: r.loadLutList,
      commitAll: r.commitAllOverlays,
    })),
  );
  const outputs = useQueueStore((q) => q.outputs);
  const pictures = useMemo(() => outputs.filter((o) => o.type === 'image'), [outputs]);
  const [dismissed, setDismissed] = useState(false);
  const [galleryOpen, setGalleryOpen] = useState(false);
  const [resizeOpen, setResizeOpen] = useState(false);
  const upload = useRef<HTMLInputElement>(null);
  const tool = s.activeTool ?? 'edit';
  const { loadLutList } = s;

  useEffect(() => {
    if (tool === 'adjust') void loadLutList();
  }, [tool, loadLutList]);

  const choose = (t: RetouchTool) => {
    s.select(t);
    setDismissed(false);
  };

  const applyAll = () => {
    const img = document.querySelector<HTMLCanvasElement>('[data-testid="retouch-image"]');
    const shown = img?.getBoundingClientRect();
    const scale = img && shown?.width ? { rx: img.width / shown.width, ry: img.height / shown.height } : { rx: 1, ry: 1 };
    void s.commitAll(scale);
  };

  return (
    <div className={styles.panel} data-testid="retouch-panel">
      <GuideSection>
        <h4>Mask + Edit</h4>
        <p>Paint a mask over the area you want to change, then describe what to generate.</p>
        <GuideExample>
          <em>"a red rose"</em> in a masked vase area → replaces with a rose
        </GuideExample>
        <GuideExample>
          <em>"remove"</em> or <em>"clean background"</em> → removes objects
        </GuideExample>
        <p>
          Describe <em>what you want to see</em>, not what to remove. The masked area is where changes happen — everything outside stays
          untouched.
        </p>
        <h4>Tools</h4>
        <p>
          <b>Smart Select</b> — Click an object to auto-select it
        </p>
        <p>
          <b>Reframe</b> — Extend the canvas in any direction; the AI fills new area. Optionally describe what should appear
        </p>
        <p>
          <b>Enhance</b> — AI detail boost without changing composition
        </p>
        <p>
          <b>Upscale</b> — Increase resolution (HD / 2K / 4K)
        </p>
        <p>
          <b>Restyle</b> — Apply styles from the library to the whole image
        </p>
        <h4>Adjust</h4>
        <p>Brightness, contrast, saturation, RGB curves, gamma, LUT color grading, and background removal.</p>
      </GuideSection>

      <div className={styles.row}>
        <button className={styles.button} type="button" title="Undo (Ctrl+Z)" disabled={!s.undoable} onClick={s.undo}>
          ↶ Undo
        </button>
        <button className={styles.button} type="button" title="Redo (Ctrl+Shift+Z)" disabled={!s.redoable} onClick={s.redo}>
          ↷ Redo
        </button>
      </div>

      {s.first && (
        <div className={styles.group}>
          <PictureCanvas
            picture={s.first}
            longest={320}
            role="img"
            aria-label="Source"
            title="Hold to compare with source"
            className={styles.sourceThumb}
            onMouseDown={() => s.setShowingSource(true)}
            onMouseUp={() => s.setShowingSource(false)}
            onMouseLeave={() => s.setShowingSource(false)}
          />
          <span className={styles.hint}>Hold to compare</span>
        </div>
      )}

      <div className={styles.row}>
        <button
          className={styles.button}
          type="button"
          onClick={() => {
            void useQueueStore.getState().refreshOutputs();
            setGalleryOpen(true);
          }}
        >
          From Gallery
        </button>
        <button className={styles.button} type="button" onClick={() => upload.current?.click()}>
          Upload
        </button>
        <input
          ref={upload}
          type="file"
          accept="image/*"
          hidden
          data-testid="retouch-upload"
          onChange={(e) => takeChosenFile(e.target, (f) => void s.loadFromFile(f).catch(() => undefined))}
        />
      </div>

      <ToolBar onChoose={choose} />

      {s.overlays > 0 && (
        <button className={styles.button} type="button" onClick={applyAll}>
          Apply All ({s.overlays})
        </button>
      )}

      {!dismissed && (
        <div className={styles.context} data-testid={`retouch-context-${tool}`}>
          <button type="button" className={styles.contextDismiss} title="Dismiss" onClick={() => setDismissed(true)}>
            ×
          </button>
          <ToolContext tool={tool} onResize={() => setResizeOpen(true)} />
        </div>
      )}

      <SaveButtons />

      <GalleryPicker
        open={galleryOpen}
        title="Select Image"
        items={pictures}
        mediaType="image"
        emptyMessage="No images in gallery yet"
        onSelect={(item) => {
          setGalleryOpen(false);
          void s.loadFromFilename(item.filename).catch(() => undefined);
        }}
        onClose={() => setGalleryOpen(false)}
      />
      <ResizeDialog open={resizeOpen} onClose={() => setResizeOpen(false)} />
    </div>
  );
}
