import { AnimatePresence } from '../motion';
import { useEffect, type ComponentType } from 'react';
import { useEventStream } from '../events/useEventStream';
import { showToast } from '../feedback/toast';
import { followRunningJob } from '../stores/followRunningJob';
import { useQueueStore } from '../stores/queueStore';
import { useUiStore } from '../stores/uiStore';
import { useTheme } from '../theme/useTheme';
import { lazyView } from './lazyView';
import { useLoadedView } from './ModeView';
import { startReadinessPoll } from './readiness';
import { Splash } from './Splash';
import { ViewBoundary } from './ViewBoundary';

const ignore = () => undefined;

// The splash is all there is to see until the server is ready, so the rest of the shell comes
// in a chunk of its own, asked for at once, while the first script draws the splash.
const grid = lazyView(() => import('./StudioGrid'), 'StudioGrid');
void grid.load().catch(ignore);

export interface StudioShellProps {
  /** Mounted once, above the grid. */
  settingsDialog: ComponentType;
}

function LoadedGrid() {
  return useLoadedView(grid);
}

export function StudioShell({ settingsDialog: SettingsDialog }: StudioShellProps) {
  const appReady = useUiStore((state) => state.appReady);

  useTheme();
  useEventStream();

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

  return (
    <>
      <AnimatePresence>{!appReady && <Splash key="splash" />}</AnimatePresence>
      <ViewBoundary name="studio">
        <LoadedGrid />
      </ViewBoundary>
      <SettingsDialog />
    </>
  );
}
