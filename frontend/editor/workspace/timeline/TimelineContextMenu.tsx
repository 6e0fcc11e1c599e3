import { useEffect, useRef } from 'react';
import { useEscapeKey } from '../../../shell/dialogs';
import { clipColorLabels } from '../../model';
import { useEditorStore } from '../../store/editorStore';
import styles from './Timeline.module.css';

export interface MenuAt {
  x: number;
  y: number;
  clipId: string | null;
  /** Time and track under the menu, for "Fill Gap...". */
  time: number;
  trackId: string | null;
}

const editor = () => useEditorStore.getState();

function Item({
  label,
  shortcut,
  action,
  disabled,
  danger,
  close,
}: {
  label: string;
  shortcut?: string;
  action: () => void;
  disabled?: boolean;
  danger?: boolean;
  close: () => void;
}) {
  return (
    <button
      type="button"
      role="menuitem"
      aria-disabled={disabled}
      className={`${styles.menuItem} ${danger ? styles.danger : ''} ${disabled ? styles.disabled : ''}`}
      onClick={() => {
        if (disabled) return;
        action();
        close();
      }}
    >
      <span>{label}</span>
      {shortcut && <span className={styles.shortcut}>{shortcut}</span>}
    </button>
  );
}

const Heading = ({ label }: { label: string }) => <div className={styles.menuHeading}>{label}</div>;
const Separator = () => <div className={styles.menuSeparator} />;

export function TimelineContextMenu({ at, close }: { at: MenuAt; close: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  const clipboardEmpty = useEditorStore((s) => !s.clipboard || s.clipboard.clips.length === 0);
  // Escape closes the menu and nothing else: the selection under it stays.
  useEscapeKey(close);
  useEffect(() => {
    const outside = (e: MouseEvent) => {
      if (!box.current?.contains(e.target as Node)) close();
    };
    window.addEventListener('mousedown', outside);
    return () => window.removeEventListener('mousedown', outside);
  }, [close]);
  const paste = (
    <Item
      label="Paste"
      shortcut="Ctrl+V"
      disabled={clipboardEmpty}
      action={() => editor().pasteClips(editor().playheadPosition)}
      close={close}
    />
  );
  return (
    <div ref={box} className={styles.menu} role="menu" style={{ left: at.x, top: at.y }} data-testid="timeline-menu">
      {at.clipId ? (
        <>
          <Heading label="Edit" />
          <Item label="Cut" shortcut="Ctrl+X" action={() => editor().cutClips()} close={close} />
          <Item label="Copy" shortcut="Ctrl+C" action={() => editor().copyClips()} close={close} />
          {paste}
          <Item label="Duplicate" shortcut="Ctrl+D" action={() => editor().duplicateClips([...editor().selectedClipIds])} close={close} />
          <Separator />
          <Heading label="Structure" />
          <Item
            label="Split at Playhead"
            shortcut="S"
            action={() => {
              for (const id of [...editor().selectedClipIds]) editor().splitClip(id, editor().playheadPosition);
            }}
            close={close}
          />
          <Item
            label="Inspect"
            action={() => {
              editor().setInspectedClip(at.clipId);
              editor().setActivePanel('inspector');
            }}
            close={close}
          />
          <Separator />
          <Heading label="Color Label" />
          <div className={styles.swatches}>
            {clipColorLabels.map(({ key, color }) => (
              <button
                key={key}
                type="button"
                title={key}
                className={styles.swatch}
                style={{ background: key === 'default' ? 'var(--surface-hover)' : color }}
                onClick={() => {
                  editor().pushUndo();
                  for (const id of editor().selectedClipIds) editor().updateClip(id, { colorLabel: key });
                  close();
                }}
              />
            ))}
          </div>
          <Separator />
          <Item label="Delete" shortcut="Del" danger action={() => editor().rippleDelete(editor().selectedClipIds)} close={close} />
        </>
      ) : (
        <>
          {paste}
          <Item label="Select All" shortcut="Ctrl+A" action={() => editor().selectAll()} close={close} />
          <Separator />
          <Item
            label="Fill Gap..."
            action={() => {
              if (!at.trackId) return;
              const gap = editor()
                .detectGaps(at.trackId)
                .find((g) => g.start <= at.time && at.time <= g.end);
              if (gap) editor().openGapModal(gap);
            }}
            close={close}
          />
        </>
      )}
    </div>
  );
}
