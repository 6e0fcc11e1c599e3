// The multi-track timeline: it draws the store and turns pointer gestures into the store's
// edits; it keeps no document state of its own.
import {
  useEffect,
  useRef,
  useState,
  type DragEvent,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
} from 'react';
import { showToast } from '../../../shell/feedback';
import { uploadEditorMedia } from '../../editorClient';
import { clipColorLabels } from '../../model';
import { useEditorStore } from '../../store/editorStore';
import { MEDIA_DRAG_TYPE } from '../pool/mediaGroups';
import { ClipBox } from './ClipBox';
import { dropFiles, dropPoolItem } from './drops';
import { clipsInView, contentSeconds, hitTest, timeToX, trackIndexAt, trackTops, videoAudioSeams, xToTime } from './geometry';
import { dragTo, liftedClips, moveGhost, pressTrackArea, release, type Gesture } from './gestures';
import { PlayheadLine } from './Playhead';
import { SubtitleLane } from './SubtitleLane';
import { TimelineContextMenu, type MenuAt } from './TimelineContextMenu';
import { TimelineToolbar } from './TimelineToolbar';
import { TimeRuler } from './TimeRuler';
import { TrackHeaders } from './TrackHeaders';
import styles from './Timeline.module.css';
import { useWidth } from './useWidth';

const editor = () => useEditorStore.getState();
const labelColors = new Map(clipColorLabels.map(({ key, color }) => [key as string, color]));

interface Ghost {
  x: number;
  y: number;
  width: number;
  height: number;
  valid: boolean;
}

const ghostStyle = ({ x, y, width, height }: Ghost) => ({ transform: `translate(${x}px, ${y}px)`, width, height });

const uploadOne = async (file: File) => {
  const {
    media: [item],
  } = await uploadEditorMedia([file], 'file');
  if (!item) throw new Error('The server kept no media');
  return item;
};

export function TimelinePanel() {
  const tracks = useEditorStore((s) => s.tracks);
  const clips = useEditorStore((s) => s.clips);
  const assets = useEditorStore((s) => s.assets);
  const zoomLevel = useEditorStore((s) => s.zoomLevel);
  const scrollOffset = useEditorStore((s) => s.scrollOffset);
  const selected = useEditorStore((s) => s.selectedClipIds);
  const tool = useEditorStore((s) => s.activeTool);
  const lasso = useEditorStore((s) => s.lassoRect);
  const inPoint = useEditorStore((s) => s.inPoint);
  const outPoint = useEditorStore((s) => s.outPoint);
  const area = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const gesture = useRef<Gesture | null>(null);
  const [moveGhostBox, setMoveGhost] = useState<Ghost | null>(null);
  const [dropGhost, setDropGhost] = useState<Ghost | null>(null);
  const [dropOver, setDropOver] = useState(false);
  const [bladeX, setBladeX] = useState<number | null>(null);
  const [menu, setMenu] = useState<MenuAt | null>(null);
  const [lifted, setLifted] = useState<ReadonlySet<string>>(new Set());
  const areaWidth = useWidth(area);

  const view = { zoomLevel, scrollOffset };
  const tops = trackTops(tracks);
  const areaHeight = tracks.reduce((h, t) => h + t.height, 0);
  const content = contentSeconds(clips) * zoomLevel;
  const assetById = new Map(assets.map((a) => [a.id, a]));
  const local = (clientX: number, clientY: number) => {
    const rect = area.current!.getBoundingClientRect();
    return { x: clientX - rect.left, y: clientY - rect.top };
  };
  const ghostAt = (start: number, k: number, seconds: number, valid: boolean): Ghost => ({
    x: timeToX(start, view),
    y: tops[k] + 2,
    width: seconds * zoomLevel,
    height: tracks[k].height - 4,
    valid,
  });

  // Drags follow the pointer window-wide until the button comes up.
  useEffect(() => {
    const move = (e: PointerEvent) => {
      const g = gesture.current;
      if (!g || !area.current) return;
      const { x, y } = local(e.clientX, e.clientY);
      const ghost = moveGhost(useEditorStore, g, x, y);
      if (ghost && g.kind === 'drag') {
        const s = editor();
        setMoveGhost({
          x: timeToX(ghost.start, s),
          y: trackTops(s.tracks)[ghost.trackIndex] + 2,
          width: g.origin.clip.duration * s.zoomLevel,
          height: s.tracks[ghost.trackIndex].height - 4,
          valid: ghost.valid,
        });
      }
      dragTo(useEditorStore, g, x, y);
    };
    const up = () => {
      const g = gesture.current;
      gesture.current = null;
      setMoveGhost(null);
      setLifted(new Set());
      if (g) release(useEditorStore, g);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
    return () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
  }, []);

  // The scroll bar and the stored offset agree both ways.
  useEffect(() => {
    if (scroller.current && Math.abs(scroller.current.scrollLeft - scrollOffset) > 1) scroller.current.scrollLeft = scrollOffset;
  }, [scrollOffset]);

  const onPress = (e: ReactPointerEvent) => {
    if (e.button !== 0) return;
    const { x, y } = local(e.clientX, e.clientY);
    gesture.current = pressTrackArea(useEditorStore, { x, y, shiftKey: e.shiftKey, button: e.button });
    setLifted(liftedClips(gesture.current, editor().clips));
  };

  const onContextMenu = (e: ReactMouseEvent) => {
    e.preventDefault();
    const { x, y } = local(e.clientX, e.clientY);
    const s = editor();
    const hit = hitTest(s.clips, s.tracks, x, y, s);
    if (hit && !s.selectedClipIds.has(hit.clip.id)) {
      s.deselectAll();
      editor().selectClip(hit.clip.id);
    }
    const k = trackIndexAt(s.tracks, y);
    setMenu({ x: e.clientX, y: e.clientY, clipId: hit?.clip.id ?? null, time: xToTime(x, s), trackId: s.tracks[k]?.id ?? null });
  };

  const carries = (e: DragEvent) => {
    const types = [...e.dataTransfer.types];
    return types.includes(MEDIA_DRAG_TYPE) || types.includes('Files');
  };
  const onDragOver = (e: DragEvent) => {
    e.preventDefault();
    setDropOver(true);
    const { x, y } = local(e.clientX, e.clientY);
    const k = trackIndexAt(tracks, y);
    if (k >= 0 && carries(e)) {
      e.dataTransfer.dropEffect = 'copy';
      setDropGhost(ghostAt(editor().snapToEdge(xToTime(x, view)), k, 3, true));
    } else {
      e.dataTransfer.dropEffect = 'none';
      setDropGhost(null);
    }
  };
  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    setDropOver(false);
    setDropGhost(null);
    const { x, y } = local(e.clientX, e.clientY);
    const s = editor();
    const track = s.tracks[trackIndexAt(s.tracks, y)];
    if (!track) return;
    const t = s.snapToEdge(xToTime(x, s));
    const payload = e.dataTransfer.getData(MEDIA_DRAG_TYPE);
    if (payload) {
      dropPoolItem(useEditorStore, payload, track.id, t);
      return;
    }
    const files = [...e.dataTransfer.files];
    if (files.length === 0) return;
    void dropFiles(useEditorStore, files, track.id, t, uploadOne).then((failures) => {
      // The server's reason is the user's answer: which file, and why it could not be used.
      for (const failure of failures) showToast(failure, 'error');
      if (failures.length < files.length) void editor().refreshMediaBin();
    });
  };

  const cursor = tool === 'blade' ? 'crosshair' : tool === 'slip' || tool === 'slide' ? 'ew-resize' : 'default';
  const separators = videoAudioSeams(tracks);

  return (
    <div className={styles.panel} data-testid="timeline">
      {/* Toolbar, ruler, headers, subtitle lane and playhead take no props and follow the store
          themselves, so a drag step's redraw of the panel passes them by. */}
      <TimelineToolbar />
      <div className={styles.rulerRow}>
        <div className={styles.corner} />
        <TimeRuler />
      </div>
      <div className={styles.body}>
        <TrackHeaders />
        <div
          ref={area}
          className={`${styles.area} ${dropOver ? styles.areaDrop : ''}`}
          style={{ height: areaHeight, cursor }}
          data-testid="timeline-area"
          onPointerDown={onPress}
          onContextMenu={onContextMenu}
          onPointerMove={(e) => setBladeX(tool === 'blade' ? local(e.clientX, e.clientY).x : null)}
          onPointerLeave={() => setBladeX(null)}
          onDragOver={onDragOver}
          onDragLeave={() => {
            setDropOver(false);
            setDropGhost(null);
          }}
          onDrop={onDrop}
          onWheel={(e) => {
            const delta = Math.abs(e.deltaX) > Math.abs(e.deltaY) ? e.deltaX : e.shiftKey ? e.deltaY : 0;
            if (delta) editor().setScrollOffset(Math.min(Math.max(0, content - 100), editor().scrollOffset + delta));
          }}
        >
          {tracks.map((track, i) => (
            <div
              key={track.id}
              className={track.kind === 'audio' ? `${styles.lane} ${styles.laneAudio}` : styles.lane}
              style={{ top: tops[i], height: track.height }}
            />
          ))}
          {separators.map((y) => (
            <div key={y} className={styles.vaLine} style={{ top: y }} />
          ))}
          {/* Only the clips in sight: a long timeline costs no more to draw than a screenful. */}
          {clipsInView(clips, view, areaWidth).map((clip) => {
            const track = tracks[clip.trackIndex];
            if (!track) return null;
            const color = clip.colorLabel !== 'default' ? (labelColors.get(clip.colorLabel) ?? null) : null;
            return (
              <ClipBox
                key={clip.id}
                clip={clip}
                asset={clip.assetId ? assetById.get(clip.assetId) : undefined}
                top={tops[clip.trackIndex]}
                height={track.height}
                zoomLevel={zoomLevel}
                scrollOffset={scrollOffset}
                selected={selected.has(clip.id)}
                lifted={lifted.has(clip.id)}
                labelColor={color}
              />
            );
          })}
          {inPoint !== null && <div className={styles.dimLeft} style={{ width: Math.max(0, timeToX(inPoint, view)) }} />}
          {inPoint !== null && <div className={styles.markLine} style={{ left: timeToX(inPoint, view) }} />}
          {outPoint !== null && <div className={styles.dimRight} style={{ left: timeToX(outPoint, view) }} />}
          {outPoint !== null && <div className={styles.markLine} style={{ left: timeToX(outPoint, view) }} />}
          {moveGhostBox && <div className={moveGhostBox.valid ? styles.ghost : styles.ghostInvalid} style={ghostStyle(moveGhostBox)} />}
          {dropGhost && <div className={styles.ghost} data-testid="drop-ghost" style={ghostStyle(dropGhost)} />}
          {lasso && (
            <div
              className={styles.lasso}
              style={{
                left: Math.min(lasso.startX, lasso.currentX),
                top: Math.min(lasso.startY, lasso.currentY),
                width: Math.abs(lasso.currentX - lasso.startX),
                height: Math.abs(lasso.currentY - lasso.startY),
              }}
            />
          )}
          {bladeX !== null && <div className={styles.bladeLine} style={{ left: bladeX }} />}
          <PlayheadLine />
        </div>
      </div>
      <SubtitleLane />
      <div ref={scroller} className={styles.scrollbar} onScroll={(e) => editor().setScrollOffset(e.currentTarget.scrollLeft)}>
        <div style={{ width: content, height: 1 }} />
      </div>
      {menu && <TimelineContextMenu at={menu} close={() => setMenu(null)} />}
    </div>
  );
}
