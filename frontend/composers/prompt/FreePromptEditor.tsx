import { useCallback, useImperativeHandle, useRef, useState, type KeyboardEvent, type Ref } from 'react';
import type { Character } from '../../characters';
import { findMentioned, mentionQuery } from './characterMentions';
import { appendPill, caretInText, createPill, editorText, PILL_ATTR, pillIds, removedIds, replaceMention } from './freeEditorDom';
import styles from './FreePromptEditor.module.css';

export interface FreePromptEditorHandle {
  /** Appends a space, a pill and a space at the end. */
  appendCharacter(c: Character): void;
  /** Removes the first pill of a character, without reporting it as a removal. */
  removeFirstPill(characterId: string): void;
  /** Replaces the whole content by plain text (the pills go). */
  setText(text: string): void;
}

export interface FreePromptEditorProps {
  ref?: Ref<FreePromptEditorHandle>;
  characters: readonly Character[];
  placeholder: string;
  hidden?: boolean;
  onTextChange: (text: string) => void;
  /** A mention became a pill. */
  onMention: (c: Character) => void;
  /** Pills left the editor by the user's hand; `remaining` lists the pills still there. */
  onPillsRemoved: (removed: string[], remaining: string[]) => void;
  onSubmit: () => void;
}

/** The free prompt: one paragraph of text with inline character pills. */
export function FreePromptEditor({
  ref,
  characters,
  placeholder,
  hidden,
  onTextChange,
  onMention,
  onPillsRemoved,
  onSubmit,
}: FreePromptEditorProps) {
  const rootRef = useRef<HTMLDivElement>(null);
  const pillsRef = useRef<string[]>([]);
  const queryRef = useRef<string | null>(null);
  const [empty, setEmpty] = useState(true);

  /** Brings text and pill list up to date; reports pills the user removed. */
  const sync = useCallback(
    (report: boolean) => {
      const root = rootRef.current;
      if (!root) return;
      const text = editorText(root);
      const ids = pillIds(root);
      const gone = removedIds(pillsRef.current, ids);
      pillsRef.current = ids;
      setEmpty(text === '' && ids.length === 0);
      onTextChange(text);
      if (report && gone.length > 0) onPillsRemoved(gone, ids);
    },
    [onTextChange, onPillsRemoved],
  );

  const makePill = useCallback(
    (c: Character) =>
      createPill(document, c, (pill) => {
        pill.remove();
        sync(true);
      }),
    [sync],
  );

  useImperativeHandle(
    ref,
    () => ({
      appendCharacter(c) {
        if (!rootRef.current) return;
        appendPill(rootRef.current, makePill(c));
        sync(false);
      },
      removeFirstPill(characterId) {
        rootRef.current?.querySelector(`[${PILL_ATTR}="${CSS.escape(characterId)}"]`)?.remove();
        sync(false);
      },
      setText(text) {
        if (!rootRef.current) return;
        rootRef.current.textContent = text;
        sync(false);
      },
    }),
    [makePill, sync],
  );

  const onInput = () => {
    const root = rootRef.current;
    if (!root) return;
    const caret = caretInText(root, window.getSelection());
    queryRef.current = caret ? mentionQuery(caret.node.data.slice(0, caret.offset)) : null;
    sync(true);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key === 'Enter') {
      // One paragraph only; Ctrl+Enter or Cmd+Enter submits.
      e.preventDefault();
      if (e.ctrlKey || e.metaKey) onSubmit();
      return;
    }
    if (e.key !== ' ' || !queryRef.current) return;
    const root = rootRef.current;
    const selection = window.getSelection();
    const caret = root ? caretInText(root, selection) : null;
    const query = caret ? mentionQuery(caret.node.data.slice(0, caret.offset)) : null;
    const match = query ? findMentioned(characters, query) : undefined;
    if (!root || !caret || !query || !match) return;
    e.preventDefault();
    replaceMention(root, caret, query.length, makePill(match), selection);
    queryRef.current = null;
    sync(false);
    onMention(match);
  };

  const onPaste = (e: React.ClipboardEvent<HTMLDivElement>) => {
    // Plain text only, on one line: markup would nest inside the editor.
    e.preventDefault();
    const text = e.clipboardData.getData('text/plain').replace(/\s*\n\s*/g, ' ');
    document.execCommand('insertText', false, text);
  };

  return (
    <div
      ref={rootRef}
      className={styles.editor}
      contentEditable
      suppressContentEditableWarning
      role="textbox"
      aria-multiline="false"
      aria-label="Prompt"
      data-placeholder={placeholder}
      data-empty={empty ? 'true' : 'false'}
      data-testid="free-editor"
      data-prompt-field=""
      hidden={hidden}
      onInput={onInput}
      onKeyDown={onKeyDown}
      onPaste={onPaste}
    />
  );
}
