import { memo, useState } from 'react';
import { resolveServerUrl } from '../../shell/api/config';
import { shotDurationEdit } from '../model/inputRules';
import type { FrameMode, ImageTake, StoryboardShot, VideoMode, VideoTake } from '../model/records';
import { carousel, CURRENT, shotPicture, shownTake, takesTooltip, videoButton, type ShotCardMode } from '../model/shotCard';
import { stepPercent } from '../model/texts';
import { FRAME_MODES, SHOT_CAMERA_ANGLES, VIDEO_QUALITY_MODES } from './options';
import styles from './ShotCard.module.css';

export interface ShotCardProps {
  shot: StoryboardShot;
  isGenerating: boolean;
  progress?: { step: number; totalSteps: number } | null;
  mode?: ShotCardMode;
  takes?: VideoTake[];
  imageTakes?: ImageTake[];
  isDragOver?: boolean;
  isDragging?: boolean;
  onPromptChange?: (n: number, text: string) => void;
  onRefine?: (n: number, text: string) => void;
  onGenerate?: (n: number) => void;
  onMotionPromptChange?: (n: number, text: string) => void;
  onDelete?: (n: number) => void;
  onDurationChange?: (n: number, seconds: number) => void;
  onShotMetaChange?: (n: number, field: 'shot_type' | 'camera_angle', value: string) => void;
  onFrameModeChange?: (n: number, mode: FrameMode) => void;
  onVideoModeChange?: (n: number, mode: VideoMode) => void;
  onRegenerateMotion?: (n: number) => void;
  onGenerateVideo?: (n: number) => void;
  onActivateTake?: (n: number, takeId: string) => void;
  onDeleteTake?: (takeId: string, n: number) => void;
  onActivateImageTake?: (n: number, takeId: string) => void;
  onDeleteImageTake?: (takeId: string, n: number) => void;
  onDragStart?: (n: number) => void;
  onDragOver?: (n: number) => void;
  onDrop?: (n: number) => void;
  onDragEnd?: () => void;
  onInsertBefore?: () => void;
}

const characterName = (c: string | { name: string }) => (typeof c === 'string' ? c : c?.name);

function ShotCardView(p: ShotCardProps) {
  const { shot, mode = 'storyboard', isGenerating } = p;
  const n = shot.shot_number;
  const imageTakes = p.imageTakes ?? [];
  const takes = p.takes ?? [];
  // Editing texts exist only while their editor is open; closed, the shot's own text shows.
  const [promptDraft, setPromptDraft] = useState<string | null>(null);
  const [motionDraft, setMotionDraft] = useState<string | null>(null);
  const [expanded, setExpanded] = useState(false);
  const [durationText, setDurationText] = useState<string | null>(null);
  const [durationNote, setDurationNote] = useState<string | null>(null);
  const [typeText, setTypeText] = useState<string | null>(null);
  // The shown take belongs to the image it was chosen on; a new image shows itself.
  const [takeChoice, setTakeChoice] = useState({ url: shot.image_url, index: CURRENT });
  const takeIndex = takeChoice.url === shot.image_url ? takeChoice.index : CURRENT;
  const setTakeIndex = (index: number) => setTakeChoice({ url: shot.image_url, index });
  const [trayOpen, setTrayOpen] = useState(false);

  const view = carousel(imageTakes, takeIndex);
  const take = mode === 'storyboard' ? shownTake(imageTakes, view.index) : null;
  const picture = shotPicture(shot, mode, isGenerating, take);
  const percent = p.progress ? stepPercent(p.progress.step, p.progress.totalSteps) : null;
  const progress = (
    <div className={styles.progress}>
      <span>{percent !== null ? `${percent}%` : 'Queued'}</span>
      <div className={styles.bar}>
        <span style={{ width: `${percent ?? 0}%` }} />
      </div>
    </div>
  );

  const saveDuration = () => {
    if (durationText === null) return;
    const edit = shotDurationEdit(durationText, shot.recommended_duration);
    if (edit.save !== null) p.onDurationChange?.(n, edit.save);
    setDurationNote(edit.note);
    setDurationText(null);
  };
  const saveType = () => {
    if (typeText !== null && typeText !== (shot.shot_type ?? '')) p.onShotMetaChange?.(n, 'shot_type', typeText);
    setTypeText(null);
  };

  const cls = [styles.card, isGenerating || p.isDragOver ? styles.marked : '', p.isDragging ? styles.dragging : ''].join(' ');
  return (
    <div
      className={cls}
      data-shot={n}
      draggable={!!p.onDragStart}
      onDragStart={(e) => {
        if (!p.onDragStart) return;
        e.dataTransfer.effectAllowed = 'move';
        e.dataTransfer.setData('text/plain', String(n));
        p.onDragStart(n);
      }}
      onDragOver={(e) => {
        if (!p.onDragOver) return;
        e.preventDefault();
        p.onDragOver(n);
      }}
      onDrop={(e) => {
        e.preventDefault();
        p.onDrop?.(n);
      }}
      onDragEnd={() => p.onDragEnd?.()}
    >
      {p.onInsertBefore && (
        <button type="button" className={styles.insert} title="Insert frame before" onClick={p.onInsertBefore}>
          +
        </button>
      )}
      <div className={styles.hover}>
        {p.onDragStart && <span title="Drag to reorder">⠿</span>}
        {p.onDelete && (
          <button type="button" className={styles.button} title="Delete shot" onClick={() => p.onDelete?.(n)}>
            ×
          </button>
        )}
      </div>
      <div className={styles.picture}>
        {picture.kind === 'video' && <video src={resolveServerUrl(picture.url)} controls loop playsInline />}
        {picture.kind === 'image' && <img src={resolveServerUrl(picture.url)} alt={`Shot ${n}`} />}
        {picture.kind === 'progress' && progress}
        {picture.kind === 'empty' && <span className={styles.muted}>▭</span>}
        {picture.kind !== 'progress' && picture.kind !== 'empty' && picture.overlay && progress}
      </div>
      <div className={styles.body}>
        {mode === 'storyboard' && shot.image_url && imageTakes.length > 0 && (
          <div className={styles.carousel}>
            <button
              type="button"
              className={styles.button}
              title="Older take"
              disabled={view.older === null}
              onClick={() => view.older !== null && setTakeIndex(view.older)}
            >
              ‹
            </button>
            <span>{view.label}</span>
            <button
              type="button"
              className={styles.button}
              title="Newer / back to current"
              disabled={view.newer === null}
              onClick={() => view.newer !== null && setTakeIndex(view.newer)}
            >
              ›
            </button>
          </div>
        )}
        <div className={styles.meta}>
          <strong>Shot {n}</strong>
          {p.onShotMetaChange ? (
            typeText !== null ? (
              <input
                autoFocus
                className={styles.small}
                placeholder="Shot type"
                value={typeText}
                onChange={(e) => setTypeText(e.target.value)}
                onKeyDown={(e) => (e.key === 'Enter' ? saveType() : e.key === 'Escape' && setTypeText(null))}
                onBlur={saveType}
              />
            ) : (
              <button
                type="button"
                className={styles.metaButton}
                title="Click to edit shot type"
                onClick={() => setTypeText(shot.shot_type ?? '')}
              >
                {shot.shot_type || 'Type'}
              </button>
            )
          ) : (
            shot.shot_type && <span>{shot.shot_type}</span>
          )}
          {p.onShotMetaChange ? (
            <select
              className={styles.select}
              aria-label="Camera angle"
              value={shot.camera_angle ?? ''}
              onChange={(e) => p.onShotMetaChange?.(n, 'camera_angle', e.target.value)}
            >
              {SHOT_CAMERA_ANGLES.map(([v, t]) => (
                <option key={v} value={v}>
                  {t}
                </option>
              ))}
            </select>
          ) : (
            shot.camera_angle && <span>{SHOT_CAMERA_ANGLES.find(([v]) => v === shot.camera_angle)?.[1] ?? shot.camera_angle}</span>
          )}
          {p.onDurationChange && durationText !== null ? (
            <input
              autoFocus
              type="number"
              step={1}
              min={1}
              max={30}
              className={styles.small}
              value={durationText}
              onFocus={(e) => e.target.select()}
              onChange={(e) => setDurationText(e.target.value)}
              onKeyDown={(e) => (e.key === 'Enter' ? saveDuration() : e.key === 'Escape' && setDurationText(null))}
              onBlur={saveDuration}
            />
          ) : (
            <button
              type="button"
              className={styles.metaButton}
              title={p.onDurationChange ? 'Click to edit duration' : undefined}
              disabled={!p.onDurationChange}
              onClick={() => {
                setDurationNote(null);
                setDurationText(String(shot.recommended_duration));
              }}
            >
              {shot.recommended_duration}s
            </button>
          )}
          {mode === 'storyboard' && imageTakes.length > 0 && (
            <button
              type="button"
              className={styles.metaButton}
              title={take ? 'Back to current' : takesTooltip(imageTakes.length)}
              onClick={() => setTakeIndex(take ? CURRENT : 0)}
            >
              ↻ {take ? 'Current' : imageTakes.length}
            </button>
          )}
          {mode !== 'storyboard' && takes.length > 0 && (
            <button type="button" className={styles.metaButton} title={takesTooltip(takes.length)} onClick={() => setTrayOpen(!trayOpen)}>
              ↻ {takes.length}
            </button>
          )}
          {(shot.characters ?? []).map((c, i) => (
            <span key={i} className={styles.badge}>
              {characterName(c)}
            </span>
          ))}
        </div>
        {durationNote && (
          <div className={styles.note} role="status">
            {durationNote}
          </div>
        )}

        {mode === 'storyboard' &&
          (promptDraft !== null ? (
            <>
              <textarea
                autoFocus
                className={styles.editor}
                value={promptDraft}
                onChange={(e) => setPromptDraft(e.target.value)}
                onKeyDown={(e) => e.key === 'Escape' && setPromptDraft(null)}
              />
              <div className={styles.actions}>
                <button
                  type="button"
                  className={styles.button}
                  onClick={() => {
                    if (promptDraft !== shot.image_prompt) p.onPromptChange?.(n, promptDraft);
                    setPromptDraft(null);
                  }}
                >
                  Save
                </button>
                {p.onRefine && (
                  <button
                    type="button"
                    className={`${styles.button} ${styles.accent}`}
                    onClick={() => (p.onRefine?.(n, promptDraft), setPromptDraft(null))}
                  >
                    AI Refine
                  </button>
                )}
                <button type="button" className={styles.button} onClick={() => setPromptDraft(null)}>
                  Cancel
                </button>
              </div>
            </>
          ) : (
            <>
              <div
                className={`${styles.prompt} ${expanded ? styles.expanded : ''}`}
                onClick={() => (expanded ? setPromptDraft(shot.image_prompt) : setExpanded(true))}
              >
                {shot.image_prompt || <span className={styles.muted}>No prompt</span>}
              </div>
              <div className={styles.actions}>
                {take ? (
                  <>
                    <button type="button" className={styles.button} onClick={() => p.onActivateImageTake?.(n, take.take_id)}>
                      Restore
                    </button>
                    <button
                      type="button"
                      className={styles.button}
                      onClick={() => (p.onDeleteImageTake?.(take.take_id, n), setTakeIndex(CURRENT))}
                    >
                      Delete
                    </button>
                    <button type="button" className={styles.button} onClick={() => setTakeIndex(CURRENT)}>
                      Back
                    </button>
                  </>
                ) : (
                  <>
                    <button type="button" className={styles.button} onClick={() => setPromptDraft(shot.image_prompt)}>
                      Edit
                    </button>
                    {p.onGenerate && (
                      <button type="button" className={styles.button} disabled={isGenerating} onClick={() => p.onGenerate?.(n)}>
                        {shot.image_url ? 'Regenerate' : 'Generate'}
                      </button>
                    )}
                  </>
                )}
              </div>
            </>
          ))}

        {mode !== 'storyboard' && (
          <>
            <div className={styles.muted}>Motion Prompt</div>
            {mode === 'motion' && motionDraft !== null ? (
              <>
                <textarea
                  autoFocus
                  className={styles.editor}
                  value={motionDraft}
                  onChange={(e) => setMotionDraft(e.target.value)}
                  onKeyDown={(e) => e.key === 'Escape' && setMotionDraft(null)}
                />
                <div className={styles.actions}>
                  <button
                    type="button"
                    className={styles.button}
                    onClick={() => {
                      if (motionDraft !== (shot.motion_prompt ?? '')) p.onMotionPromptChange?.(n, motionDraft);
                      setMotionDraft(null);
                    }}
                  >
                    Save
                  </button>
                  <button type="button" className={styles.button} onClick={() => setMotionDraft(null)}>
                    Cancel
                  </button>
                </div>
              </>
            ) : (
              <div
                className={`${styles.prompt} ${expanded ? styles.expanded : ''}`}
                onClick={() => mode === 'motion' && (expanded ? setMotionDraft(shot.motion_prompt ?? '') : setExpanded(true))}
              >
                {shot.motion_prompt || <span className={styles.muted}>No motion prompt</span>}
              </div>
            )}
            {mode === 'motion' && motionDraft === null && (
              <>
                <div className={styles.actions}>
                  <span className={styles.muted}>Video Quality</span>
                  {VIDEO_QUALITY_MODES.map(([key, text]) => (
                    <button
                      key={key}
                      type="button"
                      className={`${styles.button} ${(shot.video_mode ?? 'fast') === key ? styles.chipOn : ''}`}
                      onClick={() => p.onVideoModeChange?.(n, key)}
                    >
                      {text}
                    </button>
                  ))}
                </div>
                <div className={styles.actions}>
                  <button type="button" className={styles.button} onClick={() => setMotionDraft(shot.motion_prompt ?? '')}>
                    Edit
                  </button>
                  <button type="button" className={styles.button} onClick={() => p.onRegenerateMotion?.(n)}>
                    Regenerate
                  </button>
                  {shot.motion_prompt && (
                    <button type="button" className={styles.button} disabled={isGenerating} onClick={() => p.onGenerateVideo?.(n)}>
                      {isGenerating ? 'Queued...' : 'Generate Video'}
                    </button>
                  )}
                </div>
              </>
            )}
            {mode === 'video' && (
              <div className={styles.actions}>
                <button type="button" className={styles.button} disabled={isGenerating} onClick={() => p.onGenerate?.(n)}>
                  {videoButton(shot, isGenerating)}
                </button>
              </div>
            )}
            {(mode === 'video' || mode === 'review') && (
              <div className={styles.actions}>
                <span className={styles.muted}>Conditioning</span>
                {FRAME_MODES.map(([key, text, tip]) => (
                  <button
                    key={key}
                    type="button"
                    title={tip}
                    className={`${styles.button} ${shot.frame_mode === key ? styles.chipOn : ''}`}
                    onClick={() => p.onFrameModeChange?.(n, key)}
                  >
                    {text}
                  </button>
                ))}
              </div>
            )}
          </>
        )}
      </div>
      {mode !== 'storyboard' && trayOpen && takes.length > 0 && (
        <div className={styles.tray}>
          {takes.map((t) => (
            <div key={t.take_id} className={styles.take}>
              <video
                src={resolveServerUrl(t.video_url)}
                muted
                onMouseEnter={(e) => void e.currentTarget.play().catch(() => undefined)}
                onMouseLeave={(e) => {
                  e.currentTarget.pause();
                  e.currentTarget.currentTime = 0;
                }}
              />
              <button type="button" className={styles.button} title="Restore this take" onClick={() => p.onActivateTake?.(n, t.take_id)}>
                Restore
              </button>
              <button type="button" className={styles.button} title="Delete this take" onClick={() => p.onDeleteTake?.(t.take_id, n)}>
                ×
              </button>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

export const ShotCard = memo(ShotCardView);
