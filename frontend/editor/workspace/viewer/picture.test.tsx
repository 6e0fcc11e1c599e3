import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { V1, clip } from '../../model/testing/fixtures';
import { useEditorStore } from '../../store/editorStore';
import { ViewerPanel } from './ViewerPanel';

describe('the viewer picture', () => {
  it('paused, the element in front is handed the clip under the playhead at each cut and gap', () => {
    // Each placement a moment after the last, as clicks are.
    vi.useFakeTimers();
    let clock = 0;
    const now = vi.spyOn(performance, 'now').mockImplementation(() => clock);
    useEditorStore.setState({
      clips: [
        clip('a', V1, 0, 2, { sourcePath: '/media/one.mp4' }),
        clip('b', V1, 2, 2, { sourcePath: '/media/one.mp4', trimStart: 5 }),
        clip('c', V1, 5, 2, { sourcePath: '/media/two.mp4' }),
      ],
      playheadPosition: 1,
    });
    render(<ViewerPanel />);
    const first = screen.getByTestId('viewer-video') as HTMLVideoElement;
    const videos = () => screen.getAllByTestId(/^viewer-video/) as HTMLVideoElement[];
    // The seeks and openings asked last land, as a decoder's do, a moment apart.
    const land = (times: number) => {
      for (let i = 0; i < times; i++) {
        act(() => videos().forEach((v) => ['loadeddata', 'seeked'].forEach((type) => v.dispatchEvent(new Event(type)))));
        clock += 500;
        act(() => vi.advanceTimersByTime(500));
      }
    };
    const at = (playhead: number) => {
      // Still a while, so the clips around are readied; then the playhead moves and its frame lands.
      land(4);
      act(() => useEditorStore.setState({ playheadPosition: playhead }));
      clock += 100;
      act(() => vi.advanceTimersByTime(100));
      land(1);
      const video = screen.getByTestId('viewer-video') as HTMLVideoElement;
      return {
        same: video === first,
        shown: video.style.visibility !== 'hidden',
        others: videos().filter((v) => v !== video && v.style.visibility !== 'hidden').length,
        file: video.getAttribute('src')?.split('/').pop(),
        time: video.currentTime,
        none: screen.getByText('No clip at playhead').style.visibility !== 'hidden',
      };
    };
    expect(at(1)).toEqual({ same: true, shown: true, others: 0, file: 'one.mp4', time: 1, none: false });
    // The second part of the same file: no new load, only a seek to its own point.
    expect(at(3)).toEqual({ same: true, shown: true, others: 0, file: 'one.mp4', time: 6, none: false });
    // A gap hides the element and keeps its file.
    expect(at(4.5)).toMatchObject({ same: true, shown: false, others: 0, file: 'one.mp4', none: true });
    // The file after the gap was opened beside it while the playhead stood still: it comes in front.
    expect(at(6)).toEqual({ same: false, shown: true, others: 0, file: 'two.mp4', time: 1, none: false });
    expect(
      videos()
        .map((v) => v.getAttribute('src')?.split('/').pop())
        .sort(),
    ).toEqual(['one.mp4', 'two.mp4', undefined, undefined]);
    now.mockRestore();
    vi.useRealTimers();
  });

  it("while playing toward a cut, the element behind stands at the next clip's first frame and steps to the front at the cut", () => {
    useEditorStore.setState({
      clips: [clip('a', V1, 0, 2, { sourcePath: '/media/one.mp4' }), clip('b', V1, 2, 2, { sourcePath: '/media/two.mp4', trimStart: 5 })],
      playheadPosition: 0.2,
      isPlaying: true,
    });
    render(<ViewerPanel />);
    // The first seek of the element in front lands, as a decoder's does.
    act(() => screen.getByTestId('viewer-video').dispatchEvent(new Event('seeked')));
    const behind = () => screen.getAllByTestId('viewer-video-next') as HTMLVideoElement[];
    const hidden = (v: HTMLVideoElement) => v.style.visibility === 'hidden';
    expect(behind().map((v) => v.getAttribute('src'))).toEqual([null, null, null]); // nothing cued while the cut is far
    act(() => useEditorStore.setState({ playheadPosition: 1 }));
    const cued = behind().find((v) => v.getAttribute('src') !== null)!;
    expect([cued.getAttribute('src')?.split('/').pop(), cued.currentTime, hidden(cued)]).toEqual(['two.mp4', 5, true]);
    act(() => useEditorStore.setState({ playheadPosition: 2.01 }));
    const front = screen.getByTestId('viewer-video') as HTMLVideoElement;
    expect(front).toBe(cued);
    expect([front.currentTime, hidden(front)]).toEqual([5, false]);
    expect(behind().map((v) => [v.getAttribute('src')?.split('/').pop(), hidden(v)])).toContainEqual(['one.mp4', true]);
    expect(behind().every(hidden)).toBe(true);
  });
});
