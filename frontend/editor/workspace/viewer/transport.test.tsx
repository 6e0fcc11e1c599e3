import { act, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { V1, clip } from '../../model/testing/fixtures';
import { useEditorStore } from '../../store/editorStore';
import { ViewerPanel } from './ViewerPanel';

describe('the scrub bar and the timecode', () => {
  // 4 s of clips: the bar spans 4 s.
  const clips = [clip('a', V1, 0, 1.5), clip('b', V1, 2, 2)];

  /**
   * The timecode as it shows: each digit the line of its column slid into the digit's window
   * (16 px a line), the colons between them.
   */
  const onShow = () =>
    [...screen.getByTestId('viewer-timecode').firstElementChild!.children]
      .map((cell) => {
        const column = cell.firstElementChild as HTMLElement | null;
        return column ? String(-Number(/translateY\((-?[\d.]+)px\)/.exec(column.style.transform)?.[1]) / 16) : ':';
      })
      .join('');

  it('follow each step of the playhead, its value, fill and timecode, whose digits on show slide; past the end the fill stays full', () => {
    useEditorStore.setState({ clips, playheadPosition: 0 });
    render(<ViewerPanel />);
    const bar = screen.getByTestId('viewer-scrub');
    const shown = (playhead: number) => {
      act(() => useEditorStore.getState().setPlayheadPosition(playhead));
      return [
        bar.getAttribute('aria-valuenow'),
        (bar.firstElementChild as HTMLElement).style.transform,
        screen.getByTestId('viewer-timecode').textContent,
        onShow(),
      ];
    };
    expect(shown(1)).toEqual(['1', 'scaleX(0.25)', '00:00:01:00', '00:00:01:00']);
    expect(shown(2.5)).toEqual(['2.5', 'scaleX(0.625)', '00:00:02:15', '00:00:02:15']);
    expect(shown(3723 + 29 / 30)).toEqual(['3723.9666666666667', 'scaleX(1)', '01:02:03:29', '01:02:03:29']);
    expect(shown(6)).toEqual(['6', 'scaleX(1)', '00:00:06:00', '00:00:06:00']);
    // A longer timeline: the same playhead stands at a smaller share of the bar.
    act(() => useEditorStore.setState({ clips: [...clips, clip('c', V1, 4, 4)] }));
    expect([bar.getAttribute('aria-valuemax'), (bar.firstElementChild as HTMLElement).style.transform]).toEqual(['8', 'scaleX(0.75)']);
  });
});
