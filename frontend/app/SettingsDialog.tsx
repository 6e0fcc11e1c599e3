import { Suspense, useState } from 'react';
import { useUiStore } from '../shell/stores';
import { lazyView } from './lazyView';

const SettingsModal = lazyView(() => import('../settings'), 'SettingsModal');

/** The settings dialog's code arrives the first time the dialog opens, not with the first script. */
export function SettingsDialog() {
  const open = useUiStore((state) => state.settingsOpen);
  const [wanted, setWanted] = useState(open);
  if (open && !wanted) setWanted(true);
  return wanted ? (
    <Suspense fallback={null}>
      <SettingsModal />
    </Suspense>
  ) : null;
}
