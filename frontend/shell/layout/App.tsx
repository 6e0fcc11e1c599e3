import { useEffect } from 'react';
import { I18nProvider } from '../i18n/I18nProvider';
import { StudioShell } from './StudioShell';

export function App() {
  useEffect(() => {
    // The web view's own context menu has nothing to offer inside the studio.
    const block = (event: Event) => event.preventDefault();
    document.addEventListener('contextmenu', block);
    return () => document.removeEventListener('contextmenu', block);
  }, []);
  return (
    <I18nProvider>
      <StudioShell />
    </I18nProvider>
  );
}
