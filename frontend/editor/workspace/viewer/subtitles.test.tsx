import { act, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { defaultSubtitleStyle } from '../../model';
import { useEditorStore } from '../../store/editorStore';
import { SubtitleLane } from '../timeline/SubtitleLane';
import { ViewerPanel } from './ViewerPanel';

const cues = [
  { id: 'a', start: 1, end: 2.5, text: 'Hello' },
  { id: 'b', start: 3, end: 4, text: 'two\nlines' },
];

describe('imported subtitles', () => {
  it.each([
    [0.5, null],
    [1, 'Hello'],
    [2.4, 'Hello'],
    [2.5, null],
    [3.5, 'two\nlines'],
  ])('the viewer at %s s shows %j', (playhead, text) => {
    useEditorStore.setState({ subtitles: cues, playheadPosition: playhead });
    render(<ViewerPanel />);
    const shown = screen.queryByTestId('viewer-subtitle');
    expect(shown?.textContent ?? null).toBe(text);
  });

  it("draws in the document's subtitle style", () => {
    useEditorStore.setState({
      subtitles: cues,
      playheadPosition: 1,
      subtitleStyle: {
        ...defaultSubtitleStyle,
        fontFamily: 'Mono',
        fontSize: 30,
        color: '#ff0000',
        align: 'left',
        vPosition: 0.8,
        backgroundColor: 'rgba(0,0,0,0.5)',
        shadowColor: 'transparent',
      },
    });
    render(<ViewerPanel />);
    const shown = screen.getByTestId('viewer-subtitle');
    expect(shown).toHaveStyle({ top: '80%', textAlign: 'left' });
    const words = shown.firstElementChild as HTMLElement;
    expect(words).toHaveStyle({ fontSize: '30px', color: '#ff0000', backgroundColor: 'rgba(0,0,0,0.5)', padding: '8px' });
    expect(words.style.webkitTextStroke).toBe('4px #000000');
    expect(words.style.textShadow).toBe('');
  });

  it('the lane shows one box per cue at its times, and nothing without cues', () => {
    useEditorStore.setState({ subtitles: cues, zoomLevel: 80, scrollOffset: 40 });
    render(<SubtitleLane />);
    const boxes = [...screen.getByTestId('subtitle-lane').querySelectorAll('[title]')] as HTMLElement[];
    expect(boxes.map((b) => [b.textContent, b.style.left, b.style.width])).toEqual([
      ['Hello', '40px', '120px'],
      ['two\nlines', '200px', '80px'],
    ]);
    act(() => useEditorStore.setState({ subtitles: [] }));
    expect(screen.queryByTestId('subtitle-lane')).toBeNull();
  });
});
