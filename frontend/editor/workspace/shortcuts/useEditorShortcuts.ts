import { useEffect } from 'react';
import { registerCommands } from '../../../shell/theme';
import { useUiStore } from '../../../shell/stores';
import { useEditorStore } from '../../store/editorStore';
import { createEditorDispatcher } from './dispatcher';
import { editorCommands } from './editorCommands';

/** The editor's keymap, while the studio shows the editor. */
export function useEditorShortcuts(): void {
  const inEditor = useUiStore((s) => s.mode === 'fiskarel');
  useEffect(() => {
    if (!inEditor) return;
    const dispatcher = createEditorDispatcher(useEditorStore);
    const active = () => {
      const ui = useUiStore.getState();
      return ui.mode === 'fiskarel' && !ui.settingsOpen && !ui.generationsOpen;
    };
    return registerCommands(editorCommands(dispatcher, active));
  }, [inEditor]);
}
