import { Component, useEffect, type ErrorInfo, type ReactNode } from 'react';
import { CharacterLibrary, useCharacterStore } from '../../characters';
import { ToastLaneFrame } from '../../shell/feedback';
import { connectStoryboardEvents, disconnectStoryboardEvents } from '../jobListener';
import type { StoryboardStage } from '../model/records';
import { listensForJobs, loadingKey, offersCharacterFooter, showsStageDots, stageDots } from '../model/stages';
import { STAGE_LABELS } from '../model/texts';
import { useStoryboardStore } from '../storyboardStore';
import { ConceptStep, MediumAndModel } from './ConceptStep';
import { DurationStep } from './DurationStep';
import { LoadingOverlay } from './LoadingOverlay';
import { ProjectGrid } from './ProjectGrid';
import { ShotStages, SummaryBar } from './ShotStages';
import { StyleStep } from './StyleStep';
import { SynopsisStep } from './SynopsisStep';
import styles from './StoryboardView.module.css';

export class StoryboardErrorBoundary extends Component<{ children: ReactNode }, { error: Error | null }> {
  state: { error: Error | null } = { error: null };

  static getDerivedStateFromError(error: Error) {
    return { error };
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    console.error('[Storyboard]', error, info.componentStack);
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div className={styles.boundary}>
        <h3>Orbek render error</h3>
        <div>{error.message}</div>
        <pre className={styles.stack}>{error.stack}</pre>
        <button type="button" className={styles.secondary} onClick={() => this.setState({ error: null })}>
          Retry
        </button>
      </div>
    );
  }
}

function StageDots() {
  const state = useStoryboardStore();
  if (!showsStageDots(state.currentStage)) return null;
  const dots = stageDots({
    stage: state.currentStage,
    mode: state.currentProject?.mode ?? null,
    skipCharacters: state.skipCharacters,
    hasStyle: !!state.selectedStyle,
  });
  const go = (stage: StoryboardStage) => state.stageMove({ type: 'dot', stage });
  return (
    <nav className={styles.dots} aria-label="Stages">
      {dots.map((d) => (
        <button
          key={d.stage}
          type="button"
          title={STAGE_LABELS[d.stage as keyof typeof STAGE_LABELS]}
          aria-current={d.state === 'active' ? 'step' : undefined}
          className={`${styles.dot} ${d.state === 'active' ? styles.dotActive : d.state === 'completed' ? styles.dotDone : ''}`}
          onClick={() => d.state === 'completed' && go(d.stage)}
        />
      ))}
    </nav>
  );
}

/** Confirming the cast leads to the breakdown; its count is the library's selection. */
function CastFooter() {
  const n = useCharacterStore((s) => s.selectedCharacters.size);
  const offered = useStoryboardStore((s) => offersCharacterFooter(s.currentProject?.mode ?? null, !!s.selectedSynopsis));
  const confirm = useStoryboardStore((s) => s.confirmCharacters);
  if (!offered) return null;
  return (
    <div className={`${styles.footer} ${styles.castFooter}`}>
      <span>
        {n} character{n === 1 ? '' : 's'} selected
      </span>
      <div className={styles.row}>
        <button type="button" className={styles.secondary} onClick={() => void confirm()}>
          Skip — No Characters
        </button>
        <button type="button" className={styles.primary} onClick={() => void confirm()}>
          Continue to Breakdown
        </button>
      </div>
    </div>
  );
}

function StageSection() {
  const s = useStoryboardStore();
  switch (s.currentStage) {
    case 'project-list':
      return (
        <div className={styles.section}>
          <ProjectGrid
            projects={s.projects}
            onOpen={(id) => void s.loadProject(id)}
            onCreate={() => void s.createProject()}
            onCreateManual={() => void s.createManualProject()}
            onDelete={(id) => void s.deleteProject(id)}
          />
        </div>
      );
    case 'concept':
      return (
        <ConceptStep
          value={s.concept}
          onChange={s.setConcept}
          onSubmit={() => void s.submitConcept()}
          skipCharacters={s.skipCharacters}
          onSkipCharactersChange={s.setSkipCharacters}
          imageModel={s.imageModel}
          onImageModelChange={s.setImageModel}
          medium={s.medium}
          onMediumChange={s.setMedium}
        />
      );
    case 'duration':
      return (
        <DurationStep
          durations={s.durations}
          selected={s.durationSeconds}
          onSelect={s.setDuration}
          loading={s.loading}
          onGenerate={s.skipCharacters ? () => void s.generateSynopses() : () => s.stageMove({ type: 'continueToCharacters' })}
          generateLabel={s.skipCharacters ? 'Generate Synopses' : 'Continue'}
        />
      );
    case 'synopses':
      return s.synopses.length ? (
        <SynopsisStep
          synopses={s.synopses}
          selected={s.selectedSynopsis}
          onSelect={s.selectSynopsis}
          onConfirm={() => void s.generateStyle()}
          onEdit={s.updateSynopsis}
          onRegenerate={(i) => void s.regenerateSingleSynopsis(i)}
          onRegenerateAll={() => void s.generateSynopses()}
          loading={s.loading}
        />
      ) : null;
    case 'style': {
      const manual = s.currentProject?.mode === 'manual';
      if (!manual && !s.styleRecommendation) return null;
      return (
        <div className={styles.section}>
          {manual && (
            <MediumAndModel imageModel={s.imageModel} onImageModelChange={s.setImageModel} medium={s.medium} onMediumChange={s.setMedium} />
          )}
          <StyleStep
            key={s.currentProject?.id}
            recommendation={manual ? null : s.styleRecommendation}
            onConfirm={(key, name) => void s.confirmStyle(key, name)}
            imageModel={s.imageModel}
          />
        </div>
      );
    }
    case 'characters':
      return (
        <div className={`${styles.section} ${styles.wide}`}>
          <CharacterLibrary inOrbek footer={<CastFooter />} />
          {s.currentProject?.mode === 'ai' && (
            <div className={styles.row} style={{ justifyContent: 'center' }}>
              <button type="button" className={styles.primary} disabled={s.loading} onClick={() => void s.generateSynopses()}>
                {s.loading ? 'Generating...' : 'Generate Synopses'}
              </button>
            </div>
          )}
        </div>
      );
    case 'breakdown':
      return null;
    default:
      return (
        <>
          <SummaryBar />
          <ShotStages />
        </>
      );
  }
}

function StoryboardFrame() {
  const stage = useStoryboardStore((s) => s.currentStage);
  const error = useStoryboardStore((s) => s.error);
  const loading = useStoryboardStore((s) => s.loading);
  const init = useStoryboardStore((s) => s.init);
  const reset = useStoryboardStore((s) => s.reset);
  const clearError = useStoryboardStore((s) => s.clearError);
  const listening = listensForJobs(stage);

  useEffect(() => {
    void init();
  }, [init]);

  useEffect(() => {
    if (!listening) return;
    connectStoryboardEvents();
    return disconnectStoryboardEvents;
  }, [listening]);

  return (
    <ToastLaneFrame>
      <div className={styles.canvas} data-stage={stage}>
        {stage !== 'project-list' && (
          <div className={styles.bar}>
            <button
              type="button"
              className={styles.back}
              title="Back to projects"
              onClick={() => {
                reset();
                void init();
              }}
            >
              ‹ Projects
            </button>
            <span className={styles.stageName}>{STAGE_LABELS[stage]}</span>
          </div>
        )}
        <StageDots />
        {error && (
          <div className={styles.error} role="alert">
            <span>{error}</span>
            <button type="button" aria-label="Dismiss" onClick={clearError}>
              x
            </button>
          </div>
        )}
        <StageSection />
        {loading && <LoadingOverlay loadingKey={loadingKey(stage)} />}
      </div>
    </ToastLaneFrame>
  );
}

export function StoryboardView() {
  return (
    <StoryboardErrorBoundary>
      <StoryboardFrame />
    </StoryboardErrorBoundary>
  );
}
