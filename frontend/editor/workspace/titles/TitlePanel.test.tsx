import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { copyDefaultTracks } from '../../model';
import { useEditorStore } from '../../store/editorStore';
import { pickerColor, typedTitleNumber } from './titleFields';
import { TitlePanel } from './TitlePanel';

describe('title field rules', () => {
  it.each([
    ['fontSize', '', 8],
    ['fontSize', '4', 8],
    ['fontSize', '300', 200],
    ['fontSize', '64', 64],
    ['letterSpacing', '-', null],
    ['letterSpacing', '-3.5', -3.5],
    ['padding', '-3', 0],
    ['padding', '', null],
    ['shadowBlur', '.', null],
    ['strokeWidth', '120', 120],
  ] as const)('%s typed as %j stores %s', (field, text, stored) => {
    expect(typedTitleNumber(field, text)).toBe(stored);
  });

  it.each([
    ['#ff8800', '#ff8800'],
    ['transparent', '#000000'],
    ['rgba(0,0,0,0.6)', '#000000'],
  ])('the picker shows %s as %s', (color, shown) => {
    expect(pickerColor(color)).toBe(shown);
  });
});

describe('title panel', () => {
  it.each([
    ['with a V2 track', copyDefaultTracks(), 'V2'],
    ['without one', copyDefaultTracks().filter((t) => t.id !== 'V2'), 'V1'],
  ])('a preset adds a 5 s title at the playhead %s, inspected and editable', (_name, tracks, trackId) => {
    useEditorStore.setState({ tracks, playheadPosition: 12.3 });
    render(<TitlePanel />);
    expect(screen.queryByLabelText('Title text')).toBeNull();
    fireEvent.click(screen.getByTitle('Lower Third'));
    const s = useEditorStore.getState();
    const title = s.clips[0];
    expect(s.tracks[title.trackIndex].id).toBe(trackId);
    expect([title.type, title.startTime, title.duration, title.sourcePath, s.inspectedClipId]).toEqual(['text', 12.3, 5, '', title.id]);
    expect(title.textStyle?.lineHeight).toBe(1.2);
    expect(screen.getByLabelText('Title text')).toBeInTheDocument();
  });

  it('typing a size stores a number at every key and one undo step for the field', () => {
    render(<TitlePanel />);
    fireEvent.click(screen.getByTitle('Centered Title'));
    const before = useEditorStore.getState().undoStack.length;
    const size = screen.getByLabelText('Size');
    fireEvent.change(size, { target: { value: '' } });
    expect(useEditorStore.getState().clips[0].textStyle?.fontSize).toBe(8);
    fireEvent.change(size, { target: { value: '4' } });
    fireEvent.change(size, { target: { value: '40' } });
    fireEvent.blur(size);
    expect(useEditorStore.getState().clips[0].textStyle?.fontSize).toBe(40);
    expect(useEditorStore.getState().undoStack.length).toBe(before + 1);
  });
});
