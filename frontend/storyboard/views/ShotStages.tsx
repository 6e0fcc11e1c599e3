import { useCallback, useEffect, useState } from 'react';
import { dropToAfter, totalSeconds } from '../model/shotList';
import { countOf, imageRunLabel, motionPromptCount } from '../model/texts';
import { orbekDownloadUrl } from '../storyboardClient';
import { useStoryboardStore } from '../storyboardStore';
import { ShotCard } from './ShotCard';
import styles from './StoryboardView.module.css';

export function BreakdownHeader({ shotCount, totalDuration }: { shotCount: number; totalDuration: number }) {
  return (
    <div className={styles.row}>
      <strong>{countOf(shotCount, 'shot')}</strong>
      <span className={styles.muted}>{totalDuration}s total</span>
    </div>
  );
}

export function MotionPromptsHeader({ shotCount, totalShots }: { shotCount: number; totalShots: number }) {
  return (
    <div className={styles.row}>
      <strong>
        {shotCount} / {totalShots} prompts ready
      </strong>
    </div>
  );
}

export function SummaryBar() {
  const concept = useStoryboardStore((s) => s.concept);
  const duration = useStoryboardStore((s) => s.durationSeconds);
  const styleKey = useStoryboardStore((s) => s.selectedStyle);
  const styleName = useStoryboardStore((s) => s.selectedStyleName);
  const manual = useStoryboardStore((s) => s.currentProject?.mode === 'manual');
  const stageMove = useStoryboardStore((s) => s.stageMove);
  return (
    <div className={styles.summary}>
      <span>{concept.length > 100 ? `${concept.slice(0, 100)}...` : concept}</span>
      {duration != null && <span className={styles.badge}>{duration}s</span>}
      {styleKey &&
        (manual ? (
          <button
            type="button"
            className={`${styles.badge} ${styles.clickable}`}
            title="Click to change style"
            onClick={() => stageMove({ type: 'changeStyle' })}
          >
            {styleName || styleKey}
          </button>
        ) : (
          <span className={styles.badge}>{styleName || styleKey}</span>
        ))}
    </div>
  );
}

/** The four shot stages: the cards in their mode and each stage's actions. */
export function ShotStages() {
  const s = useStoryboardStore();
  const stage = s.currentStage;
  const shots = s.shots;
  const [dragging, setDragging] = useState<number | null>(null);
  const [over, setOver] = useState<number | null>(null);
  const { loadImageTakes, loadShotTakes, reorderShot } = s;

  useEffect(() => {
    for (const shot of useStoryboardStore.getState().shots) {
      if (stage === 'storyboard' && shot.image_url) void loadImageTakes(shot.shot_number);
      if ((stage === 'video-generation' || stage === 'final-review') && shot.video_url) void loadShotTakes(shot.shot_number);
    }
  }, [stage, shots.length, loadImageTakes, loadShotTakes]);

  const onDrop = useCallback(
    (onto: number) => {
      if (dragging !== null) {
        const toAfter = dropToAfter(dragging, onto);
        if (toAfter !== null) void reorderShot(dragging, toAfter);
      }
      setDragging(null);
      setOver(null);
    },
    [dragging, reorderShot],
  );
  const onDragEnd = useCallback(() => (setDragging(null), setOver(null)), []);

  const allImages = shots.length > 0 && shots.every((x) => !!x.image_url);
  const manual = s.currentProject?.mode === 'manual';
  const total = totalSeconds(shots);

  const cards = shots.map((shot, i) => {
    const n = shot.shot_number;
    if (stage === 'storyboard') {
      return (
        <ShotCard
          key={n}
          shot={shot}
          mode="storyboard"
          isGenerating={s.generatingShots.has(n)}
          progress={s.generationProgress?.shotNumber === n ? s.generationProgress : null}
          imageTakes={s.imageTakes.get(n)}
          isDragging={dragging === n}
          isDragOver={over === n && dragging !== n}
          onPromptChange={s.updateShotPrompt}
          onRefine={s.refineShotPrompt}
          onGenerate={s.generateShotImage}
          onDelete={manual ? s.deleteShot : undefined}
          onDurationChange={s.updateShotDuration}
          onShotMetaChange={s.updateShotMeta}
          onActivateImageTake={s.activateShotImageTake}
          onDeleteImageTake={s.deleteShotImageTake}
          onDragStart={setDragging}
          onDragOver={setOver}
          onDrop={onDrop}
          onDragEnd={onDragEnd}
          onInsertBefore={i > 0 ? () => void s.addShot(shots[i - 1].shot_number) : undefined}
        />
      );
    }
    if (stage === 'motion-prompts') {
      return (
        <ShotCard
          key={n}
          shot={shot}
          mode="motion"
          isGenerating={s.videoGeneratingShots.has(n)}
          takes={s.shotTakes.get(n)}
          onMotionPromptChange={s.updateMotionPrompt}
          onRegenerateMotion={s.regenerateMotionPrompt}
          onVideoModeChange={s.updateShotVideoMode}
          onGenerateVideo={s.generateShotVideo}
          onActivateTake={s.activateShotTake}
          onDeleteTake={s.deleteShotTake}
        />
      );
    }
    return (
      <ShotCard
        key={n}
        shot={shot}
        mode={stage === 'final-review' ? 'review' : 'video'}
        isGenerating={s.videoGeneratingShots.has(n)}
        progress={stage === 'video-generation' && s.videoProgress?.shotNumber === n ? s.videoProgress : null}
        takes={s.shotTakes.get(n)}
        onGenerate={s.generateShotVideo}
        onFrameModeChange={s.setShotFrameMode}
        onActivateTake={s.activateShotTake}
        onDeleteTake={s.deleteShotTake}
      />
    );
  });

  return (
    <div className={`${styles.section} ${styles.shots}`}>
      {stage === 'motion-prompts' ? (
        <MotionPromptsHeader shotCount={motionPromptCount(shots)} totalShots={shots.length} />
      ) : (
        <BreakdownHeader shotCount={shots.length} totalDuration={total} />
      )}
      <div className={styles.shotGrid}>
        {cards}
        {stage === 'storyboard' && (
          <button type="button" className={styles.addFrame} onClick={() => void s.addShot()}>
            <span className={styles.plus}>+</span>Add Frame
          </button>
        )}
      </div>
      {stage === 'storyboard' && shots.length > 0 && (
        <div className={styles.row}>
          <button type="button" className={styles.primary} disabled={s.generating} onClick={() => void s.generateAllImages()}>
            {imageRunLabel(shots, s.generating, s.generatingShots)}
          </button>
          {allImages && (
            <button type="button" className={styles.secondary} disabled={s.loading} onClick={() => void s.confirmVideoConfig()}>
              Generate Motion Prompts
            </button>
          )}
        </div>
      )}
      {stage === 'motion-prompts' && (
        <div className={styles.row}>
          <button type="button" className={styles.secondary} disabled={s.loading} onClick={() => void s.generateMotionPrompts()}>
            Regenerate All Prompts
          </button>
          <button
            type="button"
            className={styles.primary}
            disabled={s.videoGenerating || s.loading}
            onClick={() => void s.generateAllVideos()}
          >
            Generate All Videos
          </button>
        </div>
      )}
      {stage === 'video-generation' && !s.videoGenerating && shots.some((x) => !!x.video_url) && (
        <div className={styles.row}>
          <button type="button" className={styles.primary} onClick={() => s.stageMove({ type: 'reviewFinalCut' })}>
            Review Final Cut
          </button>
        </div>
      )}
      {stage === 'final-review' && (
        <div className={styles.row}>
          <a className={styles.primary} href={orbekDownloadUrl(s.currentProject?.id)} download>
            Download Project
          </a>
        </div>
      )}
    </div>
  );
}
