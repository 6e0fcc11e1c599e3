import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { V1, clip } from '../../model/testing/fixtures';
import { useEditorStore } from '../../store/editorStore';
import { mattePathOf, transitionCatalogue } from './transitionCatalogue';
import { TransitionsTray } from './TransitionsTray';

describe('transition rules', () => {
  it('offers 32 distinct transitions', () => {
    const types = transitionCatalogue.flatMap((g) => g.entries.map(([type]) => type));
    expect(new Set(types).size).toBe(32);
  });

  it.each([
    [{ media: [{ path: '/m/a.png' }] }, '/m/a.png'],
    [{ items: [{ source_path: '/m/b.png' }] }, '/m/b.png'],
    [{ path: '/m/c.png' }, '/m/c.png'],
    [{ media: [] }, ''],
    [null, ''],
  ])('a matte answer %j gives the path %j', (answer, path) => {
    expect(mattePathOf(answer)).toBe(path);
  });

  it('a chip sets the outgoing transition of every selected clip, one undo step each, and leaves the incoming one', () => {
    useEditorStore.setState({ clips: [clip('a', V1, 0, 2), clip('b', V1, 2, 2), clip('c', V1, 4, 2)] });
    for (const id of ['a', 'b', 'c']) useEditorStore.getState().selectClip(id, true);
    render(<TransitionsTray />);
    fireEvent.click(screen.getByTitle('Apply Wipe TL'));
    const s = useEditorStore.getState();
    expect(s.clips.map((c) => [c.transitionOut.type, c.transitionIn.type])).toEqual([
      ['wipe-tl', 'none'],
      ['wipe-tl', 'none'],
      ['wipe-tl', 'none'],
    ]);
    expect(s.undoStack).toHaveLength(3);
    expect(screen.getByTitle('Import a matte first')).toBeDisabled();
  });
});
