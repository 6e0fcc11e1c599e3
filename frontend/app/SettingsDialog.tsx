import { useState } from 'react';
import { useLoadedView } from '../shell/layout/ModeView';
import { useUiStore } from '../shell/stores';
import { lazyView } from '../shell/layout/lazyView';

const SettingsModal = lazyView(() => import('../settings'), 'SettingsModal');

function LoadedSettingsModal() {
  return useLoadedView(SettingsModal);
}

/** The settings dialog's code arrives the first time the dialog opens, not with the first script. */
export function SettingsDialog() {
  const open = useUiStore((state) => state.settingsOpen);
  const [wanted, setWanted] = useState(open);
  if (open && !wanted) setWanted(true);
  return wanted ? <LoadedSettingsModal /> : null;
}
