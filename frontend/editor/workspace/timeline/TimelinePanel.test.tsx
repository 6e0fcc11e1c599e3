import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { A1, V1, clip, linked } from '../../model/testing/fixtures';
import { useEditorStore } from '../../store/editorStore';
import { TimelinePanel } from './TimelinePanel';

const drawn = () => [...document.querySelectorAll('[data-testid="timeline-clip"]')].map((e) => e.getAttribute('data-clip-id'));

describe('the timeline panel on a long timeline', () => {
  // 200 clips of 2 s at 80 px/s: 32,000 px, of which the area (the window's width before it is
  // measured, 1024 px in the test page) shows about 13 s.
  const clips = Array.from({ length: 200 }, (_, i) => clip(`c${i}`, V1, i * 2, 2));

  it('draws the clips in sight only, and those that come into sight as it scrolls', () => {
    useEditorStore.setState({ clips, zoomLevel: 80, scrollOffset: 0, selectedClipIds: new Set(['c150']) });
    render(<TimelinePanel />);
    expect(drawn()).toEqual(['c0', 'c1', 'c2', 'c3', 'c4', 'c5', 'c6']);
    act(() => useEditorStore.getState().setScrollOffset(300 * 80));
    expect(drawn()).toEqual(['c149', 'c150', 'c151', 'c152', 'c153', 'c154', 'c155', 'c156']);
    expect(document.querySelector('[data-clip-id="c150"]')?.className).toMatch(/clipSelected/);
  });

  it('draws the playhead at its time on the scrolled tracks', () => {
    useEditorStore.setState({ clips, zoomLevel: 80, scrollOffset: 40 });
    render(<TimelinePanel />);
    act(() => useEditorStore.getState().setPlayheadPosition(3));
    expect(document.querySelector('[data-testid="timeline-playhead"]')).toHaveStyle({ transform: 'translateX(200px)' });
  });
});

describe('a clip moved on the timeline', () => {
  // 80 px/s, rows of 60 px: V1 60-120, A1 120-180. v is 2..6 on V1, its sound a under it.
  const [v, a] = linked(clip('v', V1, 2, 4), clip('a', A1, 2, 4));
  const box = (id: string) => document.querySelector<HTMLElement>(`[data-clip-id="${id}"]`)!;
  const layered = () => ['v', 'a', 'n'].filter((id) => box(id).style.willChange === 'transform');

  it('rides on a layer with its linked sound while the pointer holds it, placed by a transform', () => {
    useEditorStore.setState({ clips: [v, a, clip('n', V1, 10, 2)], zoomLevel: 80, scrollOffset: 40, snapEnabled: false });
    render(<TimelinePanel />);
    expect(box('v').style.transform).toBe('translate(120px, 62px)');
    fireEvent.pointerDown(screen.getByTestId('timeline-area'), { clientX: 4 * 80 - 40, clientY: 90, button: 0 });
    expect(layered()).toEqual(['v', 'a']);
    act(() => void fireEvent.pointerMove(window, { clientX: 5 * 80 - 40, clientY: 90 }));
    expect([box('v').style.transform, box('a').style.transform]).toEqual(['translate(200px, 62px)', 'translate(200px, 122px)']);
    act(() => void fireEvent.pointerUp(window));
    expect(layered()).toEqual([]);
    expect(useEditorStore.getState().clips.map((c) => c.startTime)).toEqual([3, 3, 10]);
  });
});

describe('the track headers', () => {
  it("draw the lock as a picture, not a character a machine's fonts may lack", () => {
    render(<TimelinePanel />);
    const locks = screen.getAllByTitle('Lock');
    expect(locks).toHaveLength(useEditorStore.getState().tracks.length);
    for (const lock of locks) {
      expect(lock.textContent).toBe('');
      expect(lock.querySelector('svg path, svg rect')).not.toBeNull();
    }
  });
});
