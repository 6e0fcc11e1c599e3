import { act, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { V1, clip } from '../../model/testing/fixtures';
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
