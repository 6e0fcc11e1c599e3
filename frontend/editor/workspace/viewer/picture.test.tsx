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
    const at = (playhead: number) => {
      // The seek or opening asked last has landed, as a decoder's does.
      const landing = screen.getByTestId('viewer-video');
      act(() => ['loadeddata', 'seeked'].forEach((type) => landing.dispatchEvent(new Event(type))));
      clock += 1000;
      act(() => useEditorStore.setState({ playheadPosition: playhead }));
      clock += 100;
      act(() => vi.advanceTimersByTime(100));
      const video = screen.getByTestId('viewer-video') as HTMLVideoElement;
      return {
        same: video === first,
        shown: !video.hidden,
        file: video.getAttribute('src')?.split('/').pop(),
        time: video.currentTime,
        none: screen.queryByText('No clip at playhead') !== null,
      };
    };
    expect(at(1)).toEqual({ same: true, shown: true, file: 'one.mp4', time: 1, none: false });
    // The second part of the same file: no new load, only a seek to its own point.
    expect(at(3)).toEqual({ same: true, shown: true, file: 'one.mp4', time: 6, none: false });
    // A gap hides the element and keeps its file.
    expect(at(4.5)).toMatchObject({ same: true, shown: false, file: 'one.mp4', none: true });
    expect(at(6)).toEqual({ same: true, shown: true, file: 'two.mp4', time: 1, none: false });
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
    const next = () => screen.getByTestId('viewer-video-next') as HTMLVideoElement;
    expect(next().getAttribute('src')).toBeNull(); // nothing cued while the cut is far
    act(() => useEditorStore.setState({ playheadPosition: 1 }));
    const cued = next();
    expect([cued.getAttribute('src')?.split('/').pop(), cued.currentTime, cued.hidden]).toEqual(['two.mp4', 5, true]);
    act(() => useEditorStore.setState({ playheadPosition: 2.01 }));
    const front = screen.getByTestId('viewer-video') as HTMLVideoElement;
    expect(front).toBe(cued);
    expect([front.currentTime, front.hidden]).toEqual([5, false]);
    expect([next().getAttribute('src')?.split('/').pop(), next().hidden]).toEqual(['one.mp4', true]);
  });
});
