import { AnimatePresence } from '../motion';
import { useEffect, type ComponentType } from 'react';
import { useUiStore } from '../stores/uiStore';
import { useTheme } from '../theme/useTheme';
import type { LazyModeView } from './modeConfig';
import { useLoadedView } from './ModeView';
import { startReadinessPoll } from './readiness';
import { tellRecordsLost } from './recordsLostNotice';
import { Splash } from './Splash';
import { ViewBoundary } from './ViewBoundary';

export interface StudioShellProps {
  /**
   * The splash is all there is to see until the server is ready, so the rest of the shell
   * comes in a chunk of its own, asked for at once, while the first script draws the splash.
   */
  grid: LazyModeView;
  /** Mounted once, above the grid. */
  settingsDialog: ComponentType;
}

function LoadedGrid({ grid }: { grid: LazyModeView }) {
  return useLoadedView(grid);
}

export function StudioShell({ grid, settingsDialog: SettingsDialog }: StudioShellProps) {
  const appReady = useUiStore((state) => state.appReady);

  useTheme();

  useEffect(() => {
    if (useUiStore.getState().appReady) return;
    let stopNotice = () => {};
    const stopPoll = startReadinessPoll(
      () => useUiStore.getState().setAppReady(true),
      undefined,
      (reason) => {
        stopNotice = tellRecordsLost(reason);
      },
    );
    return () => {
      stopPoll();
      stopNotice();
    };
  }, []);

  return (
    <>
      <AnimatePresence>{!appReady && <Splash key="splash" />}</AnimatePresence>
      <ViewBoundary name="studio">
        <LoadedGrid grid={grid} />
      </ViewBoundary>
      <SettingsDialog />
    </>
  );
}
