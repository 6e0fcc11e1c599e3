import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import {
  blockLabels,
  insertBlockAfter,
  isPermanentBlock,
  kindLabel,
  removeBlock,
  setBlockValue,
  type BlockKind,
  type DisabledRule,
  type PromptBlock,
} from './promptBlocks';
import { isSubmitKey } from '../../widgets';
import styles from './PromptBlockBuilder.module.css';

export interface PromptBlockBuilderProps {
  kinds: readonly BlockKind[];
  blocks: PromptBlock[];
  onChange: (blocks: PromptBlock[]) => void;
  newId: () => string;
  disabledRule: DisabledRule;
  /** Submits with the list that already holds the text just committed. */
  onSubmit: (blocks: PromptBlock[]) => void;
  /** Key presses anywhere in the box (the panel submits on Ctrl+Enter there). */
  onKeyDown?: (e: KeyboardEvent<HTMLElement>) => void;
}

/** Chips for the slots of a prompt; the list belongs to the panel. */
export function PromptBlockBuilder({ kinds, blocks, onChange, newId, disabledRule, onSubmit, onKeyDown }: PromptBlockBuilderProps) {
  const [editingId, setEditingId] = useState<string | null>(null);
  const [draft, setDraft] = useState('');
  const inputRef = useRef<HTMLInputElement>(null);
  // A removal by "×" must not be undone by the blur that follows it.
  const removedRef = useRef<string | null>(null);
  const labels = blockLabels(blocks, kinds);

  useEffect(() => {
    const input = inputRef.current;
    if (editingId && input) {
      input.focus();
      input.setSelectionRange(input.value.length, input.value.length);
    }
  }, [editingId]);

  const startEditing = (block: PromptBlock) => {
    removedRef.current = null;
    setDraft(block.value);
    setEditingId(block.id);
  };

  const commit = (): PromptBlock[] => {
    const id = editingId;
    setEditingId(null);
    if (!id || removedRef.current === id || !blocks.some((b) => b.id === id)) return blocks;
    const next = setBlockValue(blocks, id, draft);
    onChange(next);
    return next;
  };

  const onInputKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (isSubmitKey(e)) {
      e.preventDefault();
      // Handled here: the box's own handler must not submit the same press again.
      e.stopPropagation();
      const next = commit();
      onSubmit(next);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      commit();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      setEditingId(null);
    }
  };

  const add = (after: PromptBlock) => {
    const block: PromptBlock = { id: newId(), type: after.type, value: '' };
    onChange(insertBlockAfter(blocks, after.id, block));
    // Editing starts once the new list is in place.
    setTimeout(() => startEditing(block), 0);
  };

  const remove = (block: PromptBlock) => {
    removedRef.current = block.id;
    setEditingId(null);
    onChange(removeBlock(blocks, block.id));
  };

  return (
    <div className={styles.box} onKeyDown={onKeyDown} data-testid="prompt-builder">
      {blocks.map((block, i) => {
        const label = labels[i];
        const disabledTitle = disabledRule(block);
        const removable = !isPermanentBlock(block, kinds);
        const placeholder = kinds.find((k) => k.key === block.type)?.placeholder ?? '';
        const filled = block.value.trim() !== '';
        const removeButton = (
          <button
            type="button"
            className={styles.remove}
            title="Remove"
            aria-label={`Remove ${label}`}
            onMouseDown={(e) => {
              e.preventDefault();
              remove(block);
            }}
          >
            ×
          </button>
        );
        return (
          <span key={block.id} className={styles.group} data-block-id={block.id}>
            {disabledTitle ? (
              <span className={styles.disabled} title={disabledTitle}>
                [{label}]
              </span>
            ) : editingId === block.id ? (
              <>
                <input
                  ref={inputRef}
                  className={styles.input}
                  value={draft}
                  placeholder={placeholder}
                  aria-label={label}
                  onChange={(e) => setDraft(e.target.value)}
                  onKeyDown={onInputKey}
                  onBlur={() => commit()}
                />
                {removable && removeButton}
              </>
            ) : (
              <>
                <button
                  type="button"
                  className={filled ? `${styles.chip} ${styles.filled}` : `${styles.chip} ${styles.empty}`}
                  onClick={() => startEditing(block)}
                >
                  {filled ? block.value : `[${label}]`}
                </button>
                {removable && !filled && removeButton}
              </>
            )}
            {!disabledTitle && (
              <button
                type="button"
                className={styles.add}
                title={`Add another ${kindLabel(block.type, kinds)}`}
                aria-label={`Add another ${kindLabel(block.type, kinds)}`}
                onClick={() => add(block)}
              >
                +
              </button>
            )}
          </span>
        );
      })}
    </div>
  );
}
