import { AnimatePresence } from '../motion';
import { useEffect, type ComponentType, type CSSProperties } from 'react';
import { Header } from '../chrome/Header';
import { Rail } from '../chrome/Rail';
import { StatusBar } from '../chrome/StatusBar';
import { useEventStream } from '../events/useEventStream';
import { ToastHost } from '../feedback/ToastHost';
import { showToast } from '../feedback/toast';
import { followRunningJob } from '../stores/followRunningJob';
import { useQueueStore } from '../stores/queueStore';
import { useUiStore } from '../stores/uiStore';
import { useGlobalShortcuts } from '../theme/useGlobalShortcuts';
import { useTheme } from '../theme/useTheme';
import { VramAlert } from '../theme/VramAlert';
import { Landing } from './Landing';
import { ModeCanvas } from './ModeCanvas';
import { hasRightPanel, modeConfig } from './modeConfig';
import { startReadinessPoll } from './readiness';
import { RightPanel } from './RightPanel';
import { Splash } from './Splash';
import { ViewBoundary } from './ViewBoundary';
import styles from './StudioShell.module.css';

const ignore = () => undefined;

export interface StudioShellProps {
  /** Mounted once, above the grid. */
  settingsDialog: ComponentType;
}

export function StudioShell({ settingsDialog: SettingsDialog }: StudioShellProps) {
  const mode = useUiStore((state) => state.mode);
  const appReady = useUiStore((state) => state.appReady);
  const showLanding = useUiStore((state) => state.showLanding);
  const railExpanded = useUiStore((state) => state.railExpanded);

  useTheme();
  useEventStream();
  useGlobalShortcuts();

  useEffect(() => {
    // The first load is not repeated; the outputs are reloaded once the server is ready.
    void useQueueStore.getState().init().catch(ignore).then(followRunningJob);
    if (useUiStore.getState().appReady) return;
    return startReadinessPoll(
      () => useUiStore.getState().setAppReady(true),
      undefined,
      (reason) => showToast(reason, 'error'), // stays until clicked
    );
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
      <AnimatePresence>{!appReady && <Splash key="splash" />}</AnimatePresence>
      <AnimatePresence>{appReady && showLanding && <Landing key="landing" />}</AnimatePresence>
      <div className={styles.shell} data-category={modeConfig(mode).category} data-mode={mode} style={gridStyle}>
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
      <SettingsDialog />
      <ToastHost />
      <VramAlert />
    </>
  );
}
