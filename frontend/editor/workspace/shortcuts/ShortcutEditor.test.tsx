import { fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultKeybindings } from '../../model';
import { useEditorStore } from '../../store/editorStore';
import { ShortcutEditor } from './ShortcutEditor';

const row = (action: string) => document.querySelector<HTMLElement>(`[data-action="${action}"]`)!;
const keyButton = (action: string) => within(row(action)).getAllByRole('button')[0];

beforeEach(() => useEditorStore.setState({ keybindings: { ...defaultKeybindings } }));

describe('shortcut editor capture', () => {
  it('stores the next combination, waits through modifiers alone, and keeps the press from the page', () => {
    const page = vi.fn();
    document.addEventListener('keydown', page);
    render(<ShortcutEditor />);
    fireEvent.click(keyButton('tools.slip'));
    expect(keyButton('tools.slip')).toHaveTextContent('Press key...');
    fireEvent.keyDown(document.body, { key: 'Shift', shiftKey: true });
    expect(keyButton('tools.slip')).toHaveTextContent('Press key...');
    fireEvent.keyDown(document.body, { key: 'K', shiftKey: true, ctrlKey: true });
    expect(useEditorStore.getState().keybindings['tools.slip']).toBe('ctrl+shift+k');
    expect(keyButton('tools.slip')).toHaveTextContent('ctrl+shift+k');
    expect(page).not.toHaveBeenCalled();
    document.removeEventListener('keydown', page);
  });

  it.each([
    ['Escape', 'cancels'],
    ['second click', 'cancels'],
  ])('%s %s without changing the binding', (how) => {
    render(<ShortcutEditor />);
    fireEvent.click(keyButton('tools.slip'));
    if (how === 'Escape') fireEvent.keyDown(document.body, { key: 'Escape' });
    else fireEvent.click(keyButton('tools.slip'));
    expect(keyButton('tools.slip')).toHaveTextContent('y');
    expect(useEditorStore.getState().keybindings['tools.slip']).toBe('y');
  });

  it('a combination another action holds moves to the new action', () => {
    render(<ShortcutEditor />);
    fireEvent.click(keyButton('edit.undo'));
    fireEvent.keyDown(document.body, { key: 'b' });
    const bindings = useEditorStore.getState().keybindings;
    expect([bindings['edit.undo'], bindings['tools.blade']]).toEqual(['b', '']);
    expect(keyButton('tools.blade')).toHaveTextContent('—');
  });

  it('presets, clear and reset', () => {
    render(<ShortcutEditor />);
    fireEvent.click(screen.getByRole('button', { name: 'Fcp' }));
    for (const action of ['tools.ripple', 'tools.roll', 'tools.slip', 'tools.slide']) {
      expect(keyButton(action)).toHaveTextContent('—');
      expect(within(row(action)).queryByTitle('Clear binding')).toBeNull();
    }
    expect(useEditorStore.getState().keybindings['edit.split']).toBe('ctrl+b');
    fireEvent.click(within(row('edit.split')).getByTitle('Clear binding'));
    expect(useEditorStore.getState().keybindings['edit.split']).toBe('');
    fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect(useEditorStore.getState().keybindings).toEqual(defaultKeybindings);
    expect(screen.getByRole('button', { name: 'Default' }).className).toMatch(/presetActive/);
    expect(keyButton('transport.play')).toHaveTextContent('space');
  });
});
