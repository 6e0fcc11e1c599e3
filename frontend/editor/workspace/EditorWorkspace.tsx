// The editor's canvas: the project list until a project is open, then the pool, viewer,
// right-hand tabs and timeline in a grid whose sizes the user drags.
import { useEffect, useState, type CSSProperties } from 'react';
import { showToast, ToastLaneFrame } from '../../shell/feedback';
import { EditorExportPanel } from '../export/EditorExportPanel';
import { EditorProjectList } from '../projects/EditorProjectList';
import { subtitleLaneHeight } from '../model';
import { useEditorStore } from '../store/editorStore';
import { GapFillModal } from './gaps/GapFillModal';
import { ClipInspector } from './inspector/ClipInspector';
import { ClipTakesPanel } from './inspector/ClipTakesPanel';
import { EditorLutGrid } from './inspector/EditorLutGrid';
import { useResizeDrag } from './layout/useResizeDrag';
import { MediaPool } from './pool/MediaPool';
import { ShortcutEditor } from './shortcuts/ShortcutEditor';
import { StoryboardStrip } from './strip/StoryboardStrip';
import { useEditorShortcuts } from './shortcuts/useEditorShortcuts';
import { TimelinePanel } from './timeline/TimelinePanel';
import { TitlePanel } from './titles/TitlePanel';
import { TransitionsTray } from './titles/TransitionsTray';
import { ViewerPanel } from './viewer/ViewerPanel';
import styles from './EditorWorkspace.module.css';

const editor = () => useEditorStore.getState();

export function EditorWorkspace() {
  const open = useEditorStore((s) => s.currentProjectId !== null);
  useEffect(() => {
    void editor().init();
    void editor().refreshMediaBin();
  }, []);
  useEditorShortcuts();
  if (!open) {
    return (
      <ToastLaneFrame>
        <div className={styles.projects}>
          <EditorProjectList />
        </div>
      </ToastLaneFrame>
    );
  }
  return <WorkspaceGrid />;
}

function WorkspaceGrid() {
  const poolVisible = useEditorStore((s) => s.mediaPoolVisible);
  const poolWidth = useEditorStore((s) => s.mediaPoolWidth);
  const inspectorWidth = useEditorStore((s) => s.inspectorWidth);
  const timelineHeight = useEditorStore((s) => s.timelineHeight);
  const viewMode = useEditorStore((s) => s.timelineViewMode);
  const hasSubtitles = useEditorStore((s) => s.subtitles.length > 0);
  const resizePool = useResizeDrag(
    'pool',
    () => editor().mediaPoolWidth,
    (n) => editor().setMediaPoolWidth(n),
  );
  const resizeInspector = useResizeDrag(
    'inspector',
    () => editor().inspectorWidth,
    (n) => editor().setInspectorWidth(n),
  );
  const resizeTimeline = useResizeDrag(
    'timeline',
    () => editor().timelineHeight,
    (n) => editor().setTimelineHeight(n),
  );
  const sizes = {
    '--media-pool-width': `${poolVisible ? poolWidth : 0}px`,
    '--inspector-width': `${inspectorWidth}px`,
    '--timeline-height': `${timelineHeight}px`,
    // The subtitle lane adds its own height to the timeline's rather than taking the tracks'.
    '--subtitle-lane-height': `${hasSubtitles && viewMode === 'timeline' ? subtitleLaneHeight : 0}px`,
  } as CSSProperties;

  return (
    <div className={styles.workspace} style={sizes} data-testid="editor-workspace">
      <div className={styles.pool}>
        {poolVisible && <MediaPool />}
        <div className={styles.stripRight} onPointerDown={resizePool} data-testid="resize-pool" />
      </div>
      <div className={styles.viewer}>
        <ViewerPanel />
      </div>
      <div className={styles.side}>
        <div className={styles.stripLeft} onPointerDown={resizeInspector} data-testid="resize-inspector" />
        <SideTabs />
      </div>
      <div className={styles.bottom}>
        <div className={styles.stripTop} onPointerDown={resizeTimeline} data-testid="resize-timeline" />
        <div className={styles.viewBar}>
          <BackToProjects />
          {(['timeline', 'storyboard'] as const).map((mode) => (
            <button
              key={mode}
              type="button"
              className={viewMode === mode ? styles.viewActive : styles.viewBtn}
              onClick={() => editor().setTimelineViewMode(mode)}
            >
              {mode === 'timeline' ? 'Timeline' : 'Storyboard'}
            </button>
          ))}
        </div>
        <div className={styles.bottomBody}>
          {viewMode === 'timeline' ? (
            <TimelinePanel />
          ) : (
            <StoryboardStrip onInsertAtGap={(time, trackId) => editor().openGapModal({ trackId, start: time, end: time + 3 })} />
          )}
        </div>
      </div>
      <SaveState />
      <GapHost />
    </div>
  );
}

/** The way back to the project list: the project is saved first, and stays open if it can't be. */
function BackToProjects() {
  const [leaving, setLeaving] = useState(false);
  const leave = async () => {
    setLeaving(true);
    const closed = await editor().closeProject();
    if (!closed) {
      setLeaving(false);
      showToast('The project could not be saved, so it stays open', 'error');
    }
  };
  return (
    <button
      type="button"
      className={styles.viewBtn}
      title="Save and go back to the project list"
      disabled={leaving}
      onClick={() => void leave()}
    >
      ← Projects
    </button>
  );
}

function SideTabs() {
  const activePanel = useEditorStore((s) => s.activePanel);
  const editorMode = useEditorStore((s) => s.editorMode);
  const inspectsText = useEditorStore((s) => s.clips.find((c) => c.id === s.inspectedClipId)?.type === 'text');
  const inspectsNothing = useEditorStore((s) => !s.clips.some((c) => c.id === s.inspectedClipId));
  const tabs = [
    { panel: 'inspector', caption: inspectsText ? 'Text' : 'Inspector', pick: () => editor().setActivePanel('inspector') },
    { panel: 'effects', caption: 'Effects', pick: () => editor().setActivePanel('effects') },
    { panel: 'keys', caption: 'Keys', pick: () => editor().setActivePanel('keys') },
    { panel: 'ship', caption: 'Export', pick: () => editor().setEditorMode('ship') },
  ] as const;
  return (
    <>
      <div className={styles.tabs} role="tablist">
        {tabs.map((tab) => (
          <button
            key={tab.panel}
            type="button"
            role="tab"
            aria-selected={activePanel === tab.panel}
            className={activePanel === tab.panel ? styles.tabActive : styles.tab}
            onClick={tab.pick}
          >
            {tab.caption}
          </button>
        ))}
      </div>
      <div className={styles.tabBody}>
        {activePanel === 'inspector' && (inspectsText ? <TitlePanel /> : <ClipInspector />)}
        {/* The presets are where a project's first title comes from. */}
        {activePanel === 'inspector' && inspectsNothing && <TitlePanel />}
        {activePanel === 'effects' && <EffectsTab />}
        {activePanel === 'keys' && <ShortcutEditor />}
        {/* One export panel, whichever way export mode was reached: two would poll twice. */}
        {(activePanel === 'ship' || editorMode === 'ship') && (
          <div data-testid="editor-export-panel">
            <EditorExportPanel />
          </div>
        )}
      </div>
    </>
  );
}

function EffectsTab() {
  const clip = useEditorStore((s) => s.clips.find((c) => c.id === s.inspectedClipId) ?? null);
  return (
    <div className={styles.effects}>
      <TransitionsTray />
      <hr className={styles.rule} />
      <h4 className={styles.heading}>Color Grading</h4>
      <EditorLutGrid
        selectedLut={clip?.lut || null}
        onSelect={(lut) => {
          if (!clip) return;
          editor().pushUndo();
          editor().updateClip(clip.id, { lut });
        }}
      />
      <hr className={styles.rule} />
      <h4 className={styles.heading}>Takes</h4>
      <ClipTakesPanel />
    </div>
  );
}

function SaveState() {
  const isDirty = useEditorStore((s) => s.isDirty);
  const lastSavedAt = useEditorStore((s) => s.lastSavedAt);
  if (isDirty) return <div className={`${styles.saveState} ${styles.unsaved}`}>Unsaved changes</div>;
  if (lastSavedAt === null) return null;
  return <div className={styles.saveState}>Saved {new Date(lastSavedAt).toLocaleTimeString()}</div>;
}

function GapHost() {
  const open = useEditorStore((s) => s.gapModalOpen);
  const gap = useEditorStore((s) => s.gapModalGap);
  return <GapFillModal open={open} gap={gap} onClose={() => editor().closeGapModal()} />;
}
