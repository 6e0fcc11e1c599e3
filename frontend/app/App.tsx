import { useEffect } from 'react';
import { I18nProvider } from '../shell/i18n/I18nProvider';
import { StudioShell } from '../shell/layout/StudioShell';
import { lazyView } from '../shell/layout/lazyView';
import { SettingsDialog } from './SettingsDialog';

// The splash needs none of the modes: their records come with the grid, in its chunk, asked
// for at once, and are handed over before the grid first draws.
const grid = lazyView(async () => {
  const { composeStudio, StudioGrid } = await import('./composedGrid');
  composeStudio();
  return { StudioGrid };
}, 'StudioGrid');
void grid.load().catch(() => undefined);

export function App() {
  useEffect(() => {
    // The web view's own context menu has nothing to offer inside the studio.
    const block = (event: Event) => event.preventDefault();
    document.addEventListener('contextmenu', block);
    return () => document.removeEventListener('contextmenu', block);
  }, []);
  return (
    <I18nProvider>
      <StudioShell grid={grid} settingsDialog={SettingsDialog} />
    </I18nProvider>
  );
}
