import { useEffect, useMemo, useRef, type CSSProperties, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { useToastCornerIn } from '../../../shell/feedback';
import { LoopIcon, PauseIcon, PlayIcon, StepBackIcon, StepForwardIcon, ToEndIcon, ToStartIcon } from '../../../shell/chrome/transportIcons';
import {
  colorCorrectionToCssFilter,
  colourAndOpacity,
  defaultTitleStyle,
  globalSettings,
  sourceTimeAt,
  type EditorClip,
  type SubtitleStyle,
} from '../../model';
import { localMediaUrl } from '../../editorClient';
import { useShallow } from 'zustand/react/shallow';
import type { EditorState } from '../../store/editorState';
import { useEditorStore } from '../../store/editorStore';
import { useSlide } from '../timeline/useSlide';
import { useSize } from '../timeline/useWidth';
import {
  clipsAround,
  clockStep,
  displayedClip,
  fitFrame,
  nextCut,
  playbackRateFor,
  scrubFraction,
  scrubSpan,
  subtitlesAt,
  titlesAt,
} from './playback';
import { Timecode } from './Timecode';
import { DECK_SIZE, VideoDeck } from './videoDeck';
import styles from './ViewerPanel.module.css';

const editor = () => useEditorStore.getState();
const frame = 1 / 30;

function usePlaybackClock() {
  const isPlaying = useEditorStore((s) => s.isPlaying);
  const loop = useEditorStore((s) => s.loopEnabled);
  const shuttle = useEditorStore((s) => s.shuttleSpeed);
  useEffect(() => {
    if (!isPlaying) return;
    let last = performance.now();
    let handle = requestAnimationFrame(function tick(now) {
      const s = editor();
      const step = clockStep(s.playheadPosition, Math.max(0, (now - last) / 1000), s.shuttleSpeed, s.getTotalDuration(), s.loopEnabled);
      last = now;
      if (step.stop) {
        s.pause();
        return;
      }
      s.setPlayheadPosition(step.playhead);
      handle = requestAnimationFrame(tick);
    });
    return () => cancelAnimationFrame(handle);
  }, [isPlaying, loop, shuttle]);
}

/** How long before a cut the clip after it is cued in an element behind. */
const CUE_SECONDS = 1.5;

/**
 * The picture at the playhead. A few video elements (the deck) each hold a file: the one in
 * front shows the clip under the playhead; paused, the others hold the files of the clips around
 * it, so a scrub across a cut only seeks; while playing, one behind loads the clip after the next
 * cut and stands at its first frame, so the cut shows that frame at once, however far its source
 * lies from a key frame. Which element is in sight is the deck's to say: a step of the playhead
 * mounts nothing and lays nothing out.
 */
function Picture() {
  const playhead = useEditorStore((s) => s.playheadPosition);
  const clip = useEditorStore((s) => displayedClip(s.clips, s.playheadPosition));
  const videos = useRef<(HTMLVideoElement | null)[]>([]);
  const deck = useRef<VideoDeck | null>(null);
  const assets = useEditorStore((s) => s.assets);
  const clips = useEditorStore((s) => s.clips);
  const isPlaying = useEditorStore((s) => s.isPlaying);
  const shuttle = useEditorStore((s) => s.shuttleSpeed);
  const srcOf = (c: EditorClip) => localMediaUrl(assets.find((a) => a.id === c.assetId)?.path ?? c.sourcePath);
  const src = clip ? srcOf(clip) : null;
  const moving = clip?.type === 'video' ? clip : null;
  // A media element plays forwards only, so a source running backwards under the playhead (a
  // reversed clip, a reverse shuttle) is shown frame by frame by seeking, as while paused.
  const backwards = isPlaying && !!moving && moving.reversed !== shuttle < 0;
  const next = isPlaying && moving && !backwards ? nextCut(clips, playhead) : null;
  const untilCut = next ? (next.at - playhead) / (shuttle === 0 ? 1 : Math.abs(shuttle)) : Infinity;
  const coming = next?.clip?.type === 'video' && untilCut < CUE_SECONDS ? next : null;
  // Looked up when the clip under the playhead changes, not at each of its steps.
  const around = useMemo(
    () =>
      moving && !isPlaying
        ? clipsAround(clips, moving, DECK_SIZE - 1).map(({ clip: c, at }) => ({ key: c.id, src: srcOf(c), t: sourceTimeAt(c, at) }))
        : [],
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [clips, assets, moving?.id, isPlaying],
  );
  const look: CSSProperties | undefined = clip
    ? { filter: colorCorrectionToCssFilter(clip.colorCorrection) || 'none', opacity: (clip.opacity ?? 100) / 100 }
    : undefined;

  useEffect(() => {
    const made = new VideoDeck(videos.current.map((e) => e!));
    deck.current = made;
    return () => {
      made.dispose();
      deck.current = null;
    };
  }, []);

  useEffect(() => {
    const d = deck.current;
    if (!d) return;
    if (!moving || src === null) {
      d.none();
      return;
    }
    const spot = { key: moving.id, src, t: sourceTimeAt(moving, playhead) };
    if (!isPlaying || backwards) {
      // Played backwards, the playhead moves by itself and each of its frames is sought as it comes.
      d.show(spot, !isPlaying);
      d.prepare(around);
      return;
    }
    d.playAt(spot, playbackRateFor(moving.speed, shuttle));
    // The playhead moves by itself: an element behind stands at the next clip's first frame at once.
    if (coming?.clip) d.cue({ key: coming.clip.id, src: srcOf(coming.clip), t: sourceTimeAt(coming.clip, coming.at) });
  });

  return (
    <>
      {clip?.type === 'image' && src !== null && <img className={styles.media} src={src} style={look} alt="" data-testid="viewer-image" />}
      {Array.from({ length: DECK_SIZE }, (_, n) => (
        <video
          key={n}
          ref={(element) => {
            videos.current[n] = element;
          }}
          className={styles.media}
          style={look}
          muted
          playsInline
          preload="auto"
        />
      ))}
      <span className={styles.none} style={clip ? { visibility: 'hidden' } : undefined}>
        No clip at playhead
      </span>
    </>
  );
}

function Titles() {
  // Drawn again only when the titles at the playhead change, not at each of its steps.
  const clips = useEditorStore(useShallow((s) => titlesAt(s.clips, s.playheadPosition)));
  return (
    <>
      {clips.map((clip) => {
        const t = clip.textStyle ?? defaultTitleStyle;
        return (
          <div
            key={clip.id}
            className={styles.title}
            data-testid="viewer-title"
            style={{
              left: `${t.positionX}%`,
              top: `${t.positionY}%`,
              fontFamily: t.fontFamily,
              fontSize: `${t.fontSize}px`,
              fontWeight: t.fontWeight,
              fontStyle: t.fontStyle,
              color: t.color,
              backgroundColor: t.backgroundColor,
              textAlign: t.textAlign as CSSProperties['textAlign'],
              textShadow: t.shadowBlur > 0 ? `2px 2px ${t.shadowBlur}px ${t.shadowColor}` : undefined,
              letterSpacing: `${t.letterSpacing}px`,
              lineHeight: t.lineHeight,
              maxWidth: `${t.maxWidth}%`,
              padding: `${t.padding}px`,
              borderRadius: `${t.borderRadius}px`,
              opacity: t.opacity / 100,
            }}
          >
            {t.text}
          </div>
        );
      })}
    </>
  );
}

/** The subtitle style as the film draws it: a box around the words, an outline, a hard shadow. */
function subtitleLook(style: SubtitleStyle): CSSProperties {
  const drawn = (colour: string) => colourAndOpacity(colour).opacity > 0;
  return {
    fontFamily: style.fontFamily,
    fontSize: `${style.fontSize}px`,
    color: style.color,
    backgroundColor: drawn(style.backgroundColor) ? style.backgroundColor : undefined,
    padding: drawn(style.backgroundColor) ? `${Math.round(style.fontSize / 4)}px` : undefined,
    // The stroke is centred on the letters' edge and drawn under them: twice the width shows it.
    WebkitTextStroke: drawn(style.outlineColor) && style.outlineWidth > 0 ? `${2 * style.outlineWidth}px ${style.outlineColor}` : undefined,
    paintOrder: 'stroke fill',
    textShadow: drawn(style.shadowColor) ? `2px 2px 0 ${style.shadowColor}` : undefined,
  };
}

/** The subtitles at the playhead, in the document's subtitle style. */
function Subtitles() {
  const shown = useEditorStore(useShallow((s) => subtitlesAt(s.subtitles, s.playheadPosition)));
  const style = useEditorStore((s) => s.subtitleStyle);
  if (shown.length === 0) return null;
  return (
    <div
      className={styles.subtitle}
      data-testid="viewer-subtitle"
      style={{ top: `${style.vPosition * 100}%`, textAlign: style.align as CSSProperties['textAlign'] }}
    >
      <span style={subtitleLook(style)}>{shown.map((cue) => cue.text).join('\n')}</span>
    </div>
  );
}

const scrubShare = (s: EditorState) => Math.min(s.playheadPosition, scrubSpan(s.clips)) / scrubSpan(s.clips);

/**
 * The scrub bar. Its value is written in the same commit as the picture it goes with; its fill
 * slides on the compositor. A press sets the playhead and pauses; a drag scrubs.
 */
function ScrubBar() {
  const playhead = useEditorStore((s) => s.playheadPosition);
  const total = useEditorStore((s) => scrubSpan(s.clips));
  const fill = useRef<HTMLDivElement>(null);
  useSlide(fill, 'scaleX', scrubShare);

  const scrub = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    const bar = event.currentTarget.getBoundingClientRect();
    const seek = (x: number) => editor().setPlayheadPosition(scrubFraction(x, bar.left, bar.width) * total);
    editor().pause();
    seek(event.clientX);
    const move = (e: PointerEvent) => seek(e.clientX);
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  return (
    <div
      className={styles.scrub}
      onPointerDown={scrub}
      role="slider"
      aria-label="Playhead"
      aria-valuemin={0}
      aria-valuemax={total}
      aria-valuenow={playhead}
      data-testid="viewer-scrub"
    >
      <div ref={fill} className={styles.fill} />
    </div>
  );
}

/**
 * The viewer. Only the parts that show the playhead follow it (the picture, the text over it,
 * the timecode, the scrub bar), so a step of the playhead draws no more.
 */
export function ViewerPanel() {
  usePlaybackClock();
  // The timeline's tools fill the lower left, so toasts stand in the picture instead.
  const screen = useRef<HTMLDivElement>(null);
  useToastCornerIn(screen);
  const isPlaying = useEditorStore((s) => s.isPlaying);
  const loop = useEditorStore((s) => s.loopEnabled);
  const quality = useEditorStore((s) => s.previewQuality);
  // The film's frame, scaled into the canvas: its text is laid out at the film's own size and
  // scaled with it, so the viewer shows the film's wrap, sizes and places.
  const film = globalSettings.target_resolution;
  const area = useSize(screen);
  const fitted = fitFrame(area, film);

  const button = (title: string, glyph: ReactNode, act: () => void, active = false) => (
    <button type="button" title={title} aria-label={title} className={active ? styles.btnActive : styles.btn} onClick={act}>
      {glyph}
    </button>
  );

  return (
    <div className={styles.viewer} data-testid="viewer">
      <div className={styles.canvas} ref={screen}>
        <div className={styles.frame} style={{ width: fitted.width, height: fitted.height }} data-testid="viewer-frame">
          <Picture />
          <div className={styles.film} style={{ width: film.width, height: film.height, transform: `scale(${fitted.scale})` }}>
            <Titles />
            <Subtitles />
          </div>
        </div>
      </div>
      <ScrubBar />
      <div className={styles.transport}>
        {button('Go to start', <ToStartIcon />, () => editor().setPlayheadPosition(0))}
        {button('Step back', <StepBackIcon />, () => editor().setPlayheadPosition(Math.max(0, editor().playheadPosition - frame)))}
        {button(isPlaying ? 'Pause' : 'Play', isPlaying ? <PauseIcon /> : <PlayIcon />, () => editor().togglePlayback())}
        {button('Step forward', <StepForwardIcon />, () => editor().setPlayheadPosition(editor().playheadPosition + frame))}
        {button('Go to end', <ToEndIcon />, () => editor().setPlayheadPosition(editor().getTotalDuration()))}
        <Timecode />
        <span className={styles.spacer} />
        {button('Loop', <LoopIcon />, () => editor().toggleLoop(), loop)}
        {([1, 0.5, 0.25] as const).map((q) => (
          <button
            key={q}
            type="button"
            className={quality === q ? styles.btnActive : styles.btn}
            onClick={() => editor().setPreviewQuality(q)}
          >
            {q === 1 ? 'Full' : `${q}x`}
          </button>
        ))}
      </div>
    </div>
  );
}
