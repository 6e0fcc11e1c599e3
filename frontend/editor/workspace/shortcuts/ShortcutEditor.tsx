import { useEffect, useState } from 'react';
import {
  actionGroup,
  applyKeymapPreset,
  defaultKeybindings,
  keybindingLabels,
  keymapPresets,
  type EditorAction,
  type KeymapPreset,
} from '../../model';
import { useEditorStore } from '../../store/editorStore';
import { bindCaptured, captureStep, comboLabel } from './capture';
import styles from './ShortcutEditor.module.css';

const presets = Object.keys(keymapPresets) as KeymapPreset[];
const actions = Object.keys(keybindingLabels) as EditorAction[];
const groups = [...new Set(actions.map(actionGroup))];
const caption = (name: string) => name.charAt(0).toUpperCase() + name.slice(1);

export function ShortcutEditor() {
  const bindings = useEditorStore((s) => s.keybindings);
  const setKeybindings = useEditorStore((s) => s.setKeybindings);
  const [capturing, setCapturing] = useState<EditorAction | null>(null);
  const [preset, setPreset] = useState<KeymapPreset>('default');

  useEffect(() => {
    if (!capturing) return;
    const onKey = (event: KeyboardEvent) => {
      // Ahead of every other listener: the key being captured must not also act.
      event.preventDefault();
      event.stopImmediatePropagation();
      const step = captureStep(event);
      if (step.kind === 'wait') return;
      if (step.kind === 'bind') setKeybindings(bindCaptured(useEditorStore.getState().keybindings, capturing, step.combo));
      setCapturing(null);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [capturing, setKeybindings]);

  return (
    <div className={styles.editor} data-testid="shortcut-editor">
      <div className={styles.header}>
        <span className={styles.title}>Keyboard Shortcuts</span>
        <div className={styles.presets}>
          {presets.map((name) => (
            <button
              key={name}
              type="button"
              className={name === preset ? styles.presetActive : styles.preset}
              onClick={() => {
                setKeybindings(applyKeymapPreset(name));
                setPreset(name);
              }}
            >
              {caption(name)}
            </button>
          ))}
          <button
            type="button"
            className={styles.preset}
            onClick={() => {
              setKeybindings({ ...defaultKeybindings });
              setPreset('default');
            }}
          >
            Reset
          </button>
        </div>
      </div>
      {groups.map((group) => (
        <section key={group} className={styles.group}>
          <h4 className={styles.groupName}>{group}</h4>
          {actions
            .filter((action) => actionGroup(action) === group)
            .map((action) => (
              <div key={action} className={styles.row} data-action={action}>
                <span className={styles.label}>{keybindingLabels[action] ?? action}</span>
                <button
                  type="button"
                  className={capturing === action ? styles.keyCapturing : styles.key}
                  onClick={() => setCapturing(capturing === action ? null : action)}
                >
                  {capturing === action ? 'Press key...' : comboLabel(bindings[action])}
                </button>
                {bindings[action] && (
                  <button
                    type="button"
                    className={styles.clear}
                    title="Clear binding"
                    onClick={() => setKeybindings({ ...bindings, [action]: '' })}
                  >
                    ×
                  </button>
                )}
              </div>
            ))}
        </section>
      ))}
    </div>
  );
}
