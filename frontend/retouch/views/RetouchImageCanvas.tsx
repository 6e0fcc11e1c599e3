// The picture being retouched and the pointer tools over it: mask brush, paint, eraser,
// fill, selections, overlays, crop and the reframe preview.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import {
  canvasCursor,
  displaySize,
  maskBoundingBox,
  maskTint,
  naturalPoint,
  parseAccentRgb,
  showsBrushCircle,
  stampRadius,
  addSmartPoint,
  toneFilterCss,
  wheelBrushSize,
  type Point,
  type Size,
  type SmartPoints,
} from '../model';
import { useRetouchStore } from '../store';
import { toolMachineFor, type ToolEffect } from '../tools';
import { stampMask, stampPaint } from './brushPainter';
import { CropOverlay } from './CropOverlay';
import { FloatingOverlayBox } from './FloatingOverlayBox';
import { PictureCanvas } from './PictureCanvas';
import { ReframePreview } from './ReframePreview';
import styles from './Retouch.module.css';

function accentOf(el: Element | null): [number, number, number] {
  const host = el?.closest('[data-category]') ?? document.documentElement;
  return parseAccentRgb(getComputedStyle(host).getPropertyValue('--cat-accent-rgb'));
}

export function RetouchImageCanvas() {
  const s = useRetouchStore(
    useShallow((r) => ({
      currentImage: r.currentImage,
      firstEntry: r.history[0] ?? null,
      showingSource: r.showingSource,
      toolMode: r.toolMode,
      brushSize: r.brushSize,
      brushMode: r.brushMode,
      maskDataUrl: r.maskDataUrl,
      selection: r.selection,
      smartSelectPending: r.smartSelectPending,
      overlays: r.floatingOverlays,
      reframeTargetAr: r.reframeTargetAr,
      tone: toneFilterCss(r),
      paintOpacity: r.paintOpacity,
    })),
  );
  const wrapRef = useRef<HTMLDivElement>(null);
  // The picture at its own size, which the paint tools draw on and a stroke is read from.
  // It is on screen only while they are chosen: the browser copies a canvas on screen whole
  // at each frame that changes it, which at 12 megapixels holds the page for tens of ms.
  // Otherwise a canvas at the screen's size shows the picture.
  const imageRef = useRef<HTMLCanvasElement>(null);
  const maskRef = useRef<HTMLCanvasElement>(null);
  // Whether the mask canvas holds any stamp: clearing it when empty would be such a copy too.
  const maskInked = useRef(false);
  // A paint stroke is drawn here at full strength and composited once at its opacity, so
  // overlapping stamps never add up past it.
  const strokeRef = useRef<HTMLCanvasElement>(null);
  const [natural, setNatural] = useState<Size | null>(null);
  const [display, setDisplay] = useState<Size | null>(null);
  const [hover, setHover] = useState<Point | null>(null);
  const [marquee, setMarquee] = useState<{ from: Point; to: Point } | null>(null);
  const [dragOver, setDragOver] = useState(false);
  const smartPoints = useRef<SmartPoints | null>(null);
  const naturalRef = useRef<Size | null>(null);

  const shown = s.showingSource ? s.firstEntry : s.currentImage;
  const { showingSource } = s;

  // Draw the picture; a new natural size computes the display size once.
  useEffect(() => {
    if (!shown || !imageRef.current || !maskRef.current || !strokeRef.current) return;
    const size = { width: shown.width, height: shown.height };
    const canvas = imageRef.current;
    if (canvas.width !== size.width || canvas.height !== size.height) {
      canvas.width = strokeRef.current.width = size.width;
      canvas.height = strokeRef.current.height = size.height;
    }
    // The mask belongs to the current picture: the source shown for comparison (another
    // size after a crop or resize) must not resize it, which would wipe it.
    const m = maskRef.current;
    if (!showingSource && (m.width !== size.width || m.height !== size.height)) {
      m.width = size.width;
      m.height = size.height;
    }
    const ctx = canvas.getContext('2d')!;
    ctx.clearRect(0, 0, size.width, size.height);
    ctx.drawImage(shown as ImageBitmap, 0, 0, size.width, size.height);
    // The display size follows a new natural size only, not window resizes.
    const old = naturalRef.current;
    if (old && old.width === size.width && old.height === size.height) return;
    naturalRef.current = size;
    const box = wrapRef.current?.getBoundingClientRect();
    setNatural(size);
    setDisplay(displaySize(size, { width: box?.width || size.width + 32, height: box?.height || size.height + 32 }));
  }, [shown, showingSource]);

  // An ended mask (clear, undo, edit, new picture) leaves the mask canvas empty.
  useEffect(() => {
    if (s.maskDataUrl || !maskInked.current) return;
    const m = maskRef.current;
    m?.getContext('2d')?.clearRect(0, 0, m.width, m.height);
    maskInked.current = false;
  }, [s.maskDataUrl, s.currentImage]);

  const ratio = natural && display ? natural.width / display.width : 1;
  const machine = useMemo(
    () => toolMachineFor(s.toolMode, () => stampRadius(useRetouchStore.getState().brushSize, ratio)),
    [s.toolMode, ratio],
  );

  function perform(effects: ToolEffect[]) {
    const st = useRetouchStore.getState();
    const r = stampRadius(st.brushSize, ratio);
    for (const e of effects) {
      if (e.kind === 'stamp') {
        if (st.toolMode === 'edit') {
          const ctx = maskRef.current!.getContext('2d')!;
          const rgb = accentOf(wrapRef.current);
          for (const at of e.at) stampMask(ctx, at, r, st.brushMode === 'restore', rgb);
          maskInked.current = true;
        } else {
          const erase = st.toolMode === 'eraser';
          const ctx = (erase ? imageRef : strokeRef).current!.getContext('2d')!;
          const brush = { shape: st.brushShape, color: st.paintColor, opacity: 100, hardness: st.paintHardness };
          for (const at of e.at) stampPaint(ctx, at, r, brush, erase);
        }
      } else if (e.kind === 'strokeEnd') {
        if (st.toolMode === 'edit') exportMask();
        else {
          if (st.toolMode === 'paint') compositeStroke(st.paintOpacity);
          // The canvas is copied at once; the copy is ready a moment later.
          void createImageBitmap(imageRef.current!).then(st.commitStroke, () => undefined);
        }
      } else if (e.kind === 'marquee') {
        setMarquee(e.from.x === e.to.x && e.from.y === e.to.y ? null : { from: e.from, to: e.to });
      } else if (e.kind === 'select') {
        st.setSelection(e.selection);
      } else if (e.kind === 'click') {
        if (st.toolMode === 'fill') void st.fillAt(e.at.x, e.at.y);
        else if (st.toolMode === 'select-wand') void st.wandSelect(e.at.x, e.at.y, e.modifiers);
        else if (st.toolMode === 'select-smart') {
          smartPoints.current = addSmartPoint(smartPoints.current, e.at, e.modifiers, st.currentImage);
          void st.smartSelect(smartPoints.current.points, smartPoints.current.labels);
        }
      }
    }
  }

  function compositeStroke(opacity: number) {
    const stroke = strokeRef.current!;
    const ctx = imageRef.current!.getContext('2d')!;
    ctx.save();
    ctx.globalAlpha = opacity / 100;
    ctx.drawImage(stroke, 0, 0);
    ctx.restore();
    stroke.getContext('2d')!.clearRect(0, 0, stroke.width, stroke.height);
  }

  function exportMask() {
    const m = maskRef.current!;
    if (!display) return;
    const pixels = m.getContext('2d')!.getImageData(0, 0, m.width, m.height);
    const box = maskBoundingBox({ data: pixels.data, width: m.width, height: m.height }, display);
    useRetouchStore.getState().setMask(m.toDataURL('image/png'), box);
  }

  const pointerAt = (e: React.MouseEvent) => {
    const rect = imageRef.current!.getBoundingClientRect();
    const p = naturalPoint({ x: e.clientX, y: e.clientY }, { x: rect.left, y: rect.top }, natural!, display!);
    return { ...p, shiftKey: e.shiftKey, altKey: e.altKey };
  };

  // The wheel sizes the brush and never scrolls the page.
  useEffect(() => {
    const el = wrapRef.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      const st = useRetouchStore.getState();
      if (!st.currentImage) return;
      e.preventDefault();
      st.setBrushSize(wheelBrushSize(st.brushSize, e.deltaY));
    };
    el.addEventListener('wheel', onWheel, { passive: false });
    return () => el.removeEventListener('wheel', onWheel);
  }, []);

  const tintUrl = useMemo(() => {
    if (s.selection?.type !== 'mask') return null;
    const c = document.createElement('canvas');
    c.width = s.selection.w;
    c.height = s.selection.h;
    c.getContext('2d')?.putImageData(
      new ImageData(
        maskTint(s.selection, accentOf(document.querySelector('[data-testid="retouch-canvas"]'))) as Uint8ClampedArray<ArrayBuffer>,
        s.selection.w,
        s.selection.h,
      ),
      0,
      0,
    );
    return c.toDataURL();
  }, [s.selection]);

  const onDrop = (e: React.DragEvent) => {
    e.preventDefault();
    setDragOver(false);
    const file = e.dataTransfer.files[0];
    // A wrong file is refused in words (the load reads it first), not passed over.
    if (file)
      void useRetouchStore
        .getState()
        .loadFromFile(file)
        .catch(() => undefined);
  };

  const ready = Boolean(shown && natural && display);
  const rx = ratio;
  const ry = natural && display ? natural.height / display.height : 1;
  const rect =
    s.selection?.type === 'rect'
      ? s.selection
      : marquee && {
          x: Math.min(marquee.from.x, marquee.to.x),
          y: Math.min(marquee.from.y, marquee.to.y),
          w: Math.abs(marquee.to.x - marquee.from.x),
          h: Math.abs(marquee.to.y - marquee.from.y),
        };
  const reframing = s.toolMode === 'reframe' && s.reframeTargetAr !== null && ready;
  const onImage = s.toolMode === 'paint' || s.toolMode === 'eraser';
  const pictureFilter = reframing ? 'blur(6px) brightness(0.6)' : s.showingSource ? undefined : s.tone || undefined;
  const brushCircle = showsBrushCircle(s.toolMode, hover !== null);

  return (
    <div
      ref={wrapRef}
      className={`${styles.canvasWrap} ${dragOver ? styles.dragOver : ''}`}
      data-testid="retouch-canvas"
      onDragOver={(e) => {
        e.preventDefault();
        setDragOver(true);
      }}
      onDragLeave={() => setDragOver(false)}
      onDrop={onDrop}
    >
      {!shown && (
        <div className={styles.dropZone}>
          <svg width="40" height="40" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.5" aria-hidden="true">
            <rect x="3" y="3" width="18" height="18" rx="2" />
            <circle cx="8.5" cy="8.5" r="1.5" />
            <path d="M21 15l-5-5L5 21" />
          </svg>
          <p>Drop an image here</p>
          <p className={styles.hint}>or use Upload or From Gallery in the panel</p>
        </div>
      )}
      <div
        className={`${styles.stage} ${s.toolMode === 'paint' || s.toolMode === 'eraser' ? styles.checker : ''}`}
        style={{
          display: shown ? undefined : 'none',
          width: display?.width,
          height: display?.height,
          cursor: canvasCursor(s.toolMode, hover !== null),
        }}
        onMouseDown={(e) => ready && s.toolMode !== 'crop' && perform(machine.down(pointerAt(e)))}
        onMouseMove={(e) => {
          if (!ready) return;
          const box = imageRef.current!.getBoundingClientRect();
          setHover({ x: e.clientX - box.left, y: e.clientY - box.top });
          perform(machine.move(pointerAt(e)));
        }}
        onMouseUp={() => perform(machine.up())}
        onMouseLeave={() => {
          setHover(null);
          perform(machine.leave());
        }}
      >
        {shown && display && (
          <PictureCanvas
            picture={shown}
            longest={Math.round(Math.max(display.width, display.height) * devicePixelRatio)}
            className={styles.layer}
            data-testid="retouch-view"
            style={{ filter: pictureFilter, display: onImage ? 'none' : undefined }}
          />
        )}
        <canvas
          ref={imageRef}
          className={styles.layer}
          data-testid="retouch-image"
          // Hidden, not taken out: it keeps its box, which pointer positions are read against.
          style={{ filter: pictureFilter, visibility: onImage ? undefined : 'hidden' }}
        />
        <canvas
          ref={strokeRef}
          className={styles.layer}
          data-testid="retouch-stroke"
          // Shown only while painting: a canvas on screen is copied out to the compositor at
          // each frame that changes a layer, which at 12 megapixels holds the page.
          style={{ opacity: s.paintOpacity / 100, filter: s.tone || undefined, display: s.toolMode === 'paint' ? undefined : 'none' }}
        />
        <canvas
          ref={maskRef}
          className={styles.layer}
          data-testid="retouch-mask"
          style={{ opacity: 0.65, display: s.toolMode === 'edit' ? undefined : 'none' }}
        />
        {rect && (
          <div className={styles.marquee} style={{ left: rect.x / rx, top: rect.y / ry, width: rect.w / rx, height: rect.h / ry }} />
        )}
        {tintUrl && <img className={styles.layer} src={tintUrl} alt="" data-testid="retouch-selection-tint" />}
        {s.smartSelectPending && (
          <div className={styles.veil}>
            <span className={styles.spinner} />
          </div>
        )}
        {s.overlays.map((o) => (
          <FloatingOverlayBox key={o.id} overlay={o} scale={{ rx, ry }} />
        ))}
        {s.toolMode === 'crop' && natural && display && <CropOverlay display={display} natural={natural} bounds={wrapRef} />}
        {brushCircle && hover && (
          <div
            className={`${styles.brushCircle} ${s.brushMode === 'restore' && s.toolMode === 'edit' ? styles.restore : ''}`}
            style={{ left: hover.x - s.brushSize / 2, top: hover.y - s.brushSize / 2, width: s.brushSize, height: s.brushSize }}
          />
        )}
      </div>
      {reframing && natural && <ReframePreview natural={natural} image={s.currentImage!} />}
    </div>
  );
}
