import { useEffect } from 'react';
import { I18nProvider } from '../shell/i18n/I18nProvider';
import { StudioShell } from '../shell/layout/StudioShell';
import { composeStudio } from './compose';
import { SettingsDialog } from './SettingsDialog';

composeStudio();

export function App() {
  useEffect(() => {
    // The web view's own context menu has nothing to offer inside the studio.
    const block = (event: Event) => event.preventDefault();
    document.addEventListener('contextmenu', block);
    return () => document.removeEventListener('contextmenu', block);
  }, []);
  return (
    <I18nProvider>
      <StudioShell settingsDialog={SettingsDialog} />
    </I18nProvider>
  );
}
