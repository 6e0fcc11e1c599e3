import { fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { Character } from '../../characters';
import { FreePromptEditor, type FreePromptEditorHandle } from './FreePromptEditor';
import { editorText, removedIds } from './freeEditorDom';

const character = (id: string, name: string): Character => ({
  character_id: id,
  name,
  description: '',
  tags: [],
  style: 'realistic',
  handle: '',
  references: [],
});
const mira = character('c1', 'Mira');

function setup() {
  const ref = createRef<FreePromptEditorHandle>();
  const props = { onTextChange: vi.fn(), onMention: vi.fn(), onPillsRemoved: vi.fn(), onSubmit: vi.fn() };
  render(<FreePromptEditor ref={ref} characters={[mira]} placeholder="Describe your image..." {...props} />);
  return { ref, ...props, editor: screen.getByTestId('free-editor') };
}

describe('free prompt editor', () => {
  it('its text leaves pills out', () => {
    const { ref, editor, onTextChange } = setup();
    ref.current!.setText('a portrait of');
    ref.current!.appendCharacter(mira);
    expect(editor.querySelector('[data-char-id="c1"]')).toHaveTextContent('Mira');
    expect(editorText(editor)).toBe('a portrait of  ');
    expect(onTextChange).toHaveBeenLastCalledWith('a portrait of  ');
  });

  it('a pill "×" reports its removal with the pills that remain', () => {
    const { ref, editor, onPillsRemoved } = setup();
    ref.current!.appendCharacter(mira);
    ref.current!.appendCharacter(mira);
    fireEvent.click(editor.querySelectorAll('[data-char-id="c1"] button')[0]);
    expect(onPillsRemoved).toHaveBeenCalledWith(['c1'], ['c1']);
    fireEvent.click(editor.querySelector('[data-char-id="c1"] button')!);
    expect(onPillsRemoved).toHaveBeenLastCalledWith(['c1'], []);
  });

  it('a pill deleted by editing is reported on the next input', () => {
    const { ref, editor, onPillsRemoved } = setup();
    ref.current!.appendCharacter(mira);
    editor.querySelector('[data-char-id]')!.remove();
    fireEvent.input(editor);
    expect(onPillsRemoved).toHaveBeenCalledWith(['c1'], []);
  });

  it('programmatic changes (strip card, reuse) report nothing', () => {
    const { ref, onPillsRemoved } = setup();
    ref.current!.appendCharacter(mira);
    ref.current!.removeFirstPill('c1');
    ref.current!.appendCharacter(mira);
    ref.current!.setText('new prompt');
    expect(onPillsRemoved).not.toHaveBeenCalled();
  });

  it('Enter is swallowed; Ctrl+Enter submits once', () => {
    const { editor, onSubmit } = setup();
    expect(fireEvent.keyDown(editor, { key: 'Enter' })).toBe(false);
    expect(onSubmit).not.toHaveBeenCalled();
    fireEvent.keyDown(editor, { key: 'Enter', ctrlKey: true });
    expect(onSubmit).toHaveBeenCalledTimes(1);
  });

  it.each([
    [['a', 'b', 'a'], ['a'], ['b', 'a']],
    [['a', 'a'], ['a'], ['a']],
    [['a'], ['a'], []],
  ])('removedIds(%j, %j) = %j', (before, after, gone) => {
    expect(removedIds(before, after)).toEqual(gone);
  });
});
