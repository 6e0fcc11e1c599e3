import { useEffect, useRef, useState, type CSSProperties, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { useToastCornerIn } from '../../../shell/feedback';
import { LoopIcon, PauseIcon, PlayIcon, StepBackIcon, StepForwardIcon, ToEndIcon, ToStartIcon } from '../../../shell/chrome/icons';
import { colorCorrectionToCssFilter, defaultTitleStyle, sourceTimeAt, type EditorClip } from '../../model';
import { localMediaUrl } from '../../editorClient';
import { useEditorStore } from '../../store/editorStore';
import { clockStep, displayedClip, formatViewerTimecode, playbackRateFor, scrubFraction, subtitlesAt, titlesAt } from './playback';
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

/**
 * The picture at the playhead. One video element stays mounted for the whole session and is
 * handed each clip in turn: crossing a cut (or a gap) mounts nothing, and a cut between two
 * parts of one file keeps the file loaded and only seeks.
 */
function Picture({ clip, playhead }: { clip: EditorClip | null; playhead: number }) {
  const video = useRef<HTMLVideoElement>(null);
  const path = useEditorStore((s) => (clip ? (s.assets.find((a) => a.id === clip.assetId)?.path ?? clip.sourcePath) : null));
  const isPlaying = useEditorStore((s) => s.isPlaying);
  const shuttle = useEditorStore((s) => s.shuttleSpeed);
  const src = path === null ? null : localMediaUrl(path);
  const moving = clip?.type === 'video' ? clip : null;
  // A gap or a still keeps the last file in the element, so the next cut of it needs no load.
  const [videoSrc, setVideoSrc] = useState<string>();
  if (moving && src !== null && src !== videoSrc) setVideoSrc(src);
  const look: CSSProperties | undefined = clip
    ? { filter: colorCorrectionToCssFilter(clip.colorCorrection) || 'none', opacity: (clip.opacity ?? 100) / 100 }
    : undefined;

  // A media element plays forwards only, so a source running backwards under the playhead (a
  // reversed clip, a reverse shuttle) is shown frame by frame by seeking, as while paused.
  const backwards = isPlaying && !!moving && moving.reversed !== shuttle < 0;

  // Paused or backwards: the picture follows the playhead.
  useEffect(() => {
    const element = video.current;
    if (!element || !moving || (isPlaying && !backwards)) return;
    // While playing backwards a seek still under way is let finish; the next frame asks again.
    if (backwards && element.seeking) return;
    const at = sourceTimeAt(moving, playhead);
    if (Math.abs(element.currentTime - at) > 0.05) element.currentTime = at;
  });

  useEffect(() => {
    const element = video.current;
    if (!element) return;
    if (!moving || !isPlaying || backwards) {
      if (!element.paused) element.pause();
      return;
    }
    // Each clip plays from its own point in the source: as the playhead enters a clip the
    // element starts where the clip shows its source, not where the last clip left it.
    element.currentTime = sourceTimeAt(moving, editor().playheadPosition);
    try {
      element.playbackRate = playbackRateFor(moving.speed, shuttle);
    } catch {
      // A rate the element refuses leaves it playing at its own.
    }
    void element.play()?.catch(() => undefined);
  }, [isPlaying, backwards, shuttle, moving, src]);

  return (
    <>
      {clip?.type === 'image' && src !== null && <img className={styles.media} src={src} style={look} alt="" data-testid="viewer-image" />}
      <video
        ref={video}
        className={styles.media}
        src={videoSrc}
        style={moving ? look : undefined}
        hidden={!moving}
        muted
        playsInline
        preload="auto"
        data-testid="viewer-video"
      />
      {!clip && <span className={styles.none}>No clip at playhead</span>}
    </>
  );
}

function Titles({ clips }: { clips: EditorClip[] }) {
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

/** The subtitles at the playhead, in the document's subtitle style. */
function Subtitles({ playhead }: { playhead: number }) {
  const cues = useEditorStore((s) => s.subtitles);
  const style = useEditorStore((s) => s.subtitleStyle);
  const shown = subtitlesAt(cues, playhead);
  if (shown.length === 0) return null;
  return (
    <div
      className={styles.subtitle}
      data-testid="viewer-subtitle"
      style={{
        top: `${style.vPosition * 100}%`,
        fontFamily: style.fontFamily,
        fontSize: `${style.fontSize}px`,
        color: style.color,
        textAlign: style.align as CSSProperties['textAlign'],
      }}
    >
      {shown.map((cue) => cue.text).join('\n')}
    </div>
  );
}

export function ViewerPanel() {
  usePlaybackClock();
  // The timeline's tools fill the lower left, so toasts stand in the picture instead.
  const screen = useRef<HTMLDivElement>(null);
  useToastCornerIn(screen);
  const playhead = useEditorStore((s) => s.playheadPosition);
  const clips = useEditorStore((s) => s.clips);
  const isPlaying = useEditorStore((s) => s.isPlaying);
  const loop = useEditorStore((s) => s.loopEnabled);
  const quality = useEditorStore((s) => s.previewQuality);
  const total = Math.max(
    clips.reduce((end, c) => Math.max(end, c.startTime + c.duration), 0),
    0.1,
  );
  const shown = displayedClip(clips, playhead);
  const titles = titlesAt(clips, playhead);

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

  const button = (title: string, glyph: ReactNode, act: () => void, active = false) => (
    <button type="button" title={title} aria-label={title} className={active ? styles.btnActive : styles.btn} onClick={act}>
      {glyph}
    </button>
  );

  return (
    <div className={styles.viewer} data-testid="viewer">
      <div className={styles.canvas} ref={screen}>
        <Picture clip={shown} playhead={playhead} />
        <Titles clips={titles} />
        <Subtitles playhead={playhead} />
      </div>
      <div className={styles.scrub} onPointerDown={scrub} data-testid="viewer-scrub">
        <div className={styles.fill} style={{ transform: `scaleX(${Math.min(playhead, total) / total})` }} />
      </div>
      <div className={styles.transport}>
        {button('Go to start', <ToStartIcon />, () => editor().setPlayheadPosition(0))}
        {button('Step back', <StepBackIcon />, () => editor().setPlayheadPosition(Math.max(0, editor().playheadPosition - frame)))}
        {button(isPlaying ? 'Pause' : 'Play', isPlaying ? <PauseIcon /> : <PlayIcon />, () => editor().togglePlayback())}
        {button('Step forward', <StepForwardIcon />, () => editor().setPlayheadPosition(editor().playheadPosition + frame))}
        {button('Go to end', <ToEndIcon />, () => editor().setPlayheadPosition(editor().getTotalDuration()))}
        <span className={styles.timecode} data-testid="viewer-timecode">
          {formatViewerTimecode(playhead)}
        </span>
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
