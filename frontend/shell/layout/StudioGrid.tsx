import { AnimatePresence } from '../motion';
import { useEffect, type CSSProperties } from 'react';
import { Header } from '../chrome/Header';
import { Rail } from '../chrome/Rail';
import { StatusBar } from '../chrome/StatusBar';
import { useEventStream } from '../events/useEventStream';
import { ToastHost } from '../feedback/ToastHost';
import { followRunningJob } from '../stores/followRunningJob';
import { useQueueStore } from '../stores/queueStore';
import { useUiStore } from '../stores/uiStore';
import { useGlobalShortcuts } from '../theme/useGlobalShortcuts';
import { VramAlert } from '../theme/VramAlert';
import { Landing } from './Landing';
import { ModeCanvas } from './ModeCanvas';
import { hasRightPanel, modeConfig } from './modeConfig';
import { RightPanel } from './RightPanel';
import { ViewBoundary } from './ViewBoundary';
import styles from './StudioShell.module.css';

const ignore = () => undefined;

/**
 * What the studio shows once the splash has gone: the landing, the grid of rail, header,
 * canvas, panel and status bar, and the toasts and the memory alert above them. It mounts
 * under the splash and keeps the queue and the outputs in step with the server from then on.
 */
export function StudioGrid() {
  const mode = useUiStore((state) => state.mode);
  const appReady = useUiStore((state) => state.appReady);
  const showLanding = useUiStore((state) => state.showLanding);
  const railExpanded = useUiStore((state) => state.railExpanded);

  // Nothing they reach or change is on screen before the grid is.
  useGlobalShortcuts();
  useEventStream();

  useEffect(() => {
    // The first load is not repeated; the outputs are reloaded once the server is ready.
    void useQueueStore.getState().init().catch(ignore).then(followRunningJob);
  }, []);

  useEffect(() => {
    if (appReady) useQueueStore.getState().refreshOutputs().catch(ignore);
  }, [appReady]);

  const covered = !appReady || showLanding;
  const gridStyle = {
    '--shell-rail-width': railExpanded ? 'var(--rail-width-expanded)' : 'var(--rail-width)',
    visibility: covered ? 'hidden' : 'visible',
  } as CSSProperties;

  return (
    <>
      <AnimatePresence>{appReady && showLanding && <Landing key="landing" />}</AnimatePresence>
      <div className={styles.shell} data-category={modeConfig(mode).category} data-mode={mode} style={gridStyle} data-dialog-underlay>
        <ViewBoundary name="rail" resetKey={mode} fallbackClassName={styles.railFailed}>
          <Rail />
        </ViewBoundary>
        <ViewBoundary name="header" resetKey={mode} fallbackClassName={styles.barFailed}>
          <Header />
        </ViewBoundary>
        <main className={styles.main}>
          <section className={styles.canvas}>
            <ModeCanvas />
          </section>
          {hasRightPanel(mode) && <RightPanel />}
        </main>
        <ViewBoundary name="status bar" resetKey={mode} fallbackClassName={styles.barFailed}>
          <StatusBar />
        </ViewBoundary>
      </div>
      <ToastHost />
      <VramAlert />
    </>
  );
}
