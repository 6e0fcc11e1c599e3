import { fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { installFakeServer } from '../../../test/fakeServer';
import type { EditorClip } from '../../model';
import { A1, V1, clip } from '../../model/testing/fixtures';
import { useEditorStore } from '../../store/editorStore';
import { ClipInspector } from './ClipInspector';

beforeEach(() => {
  installFakeServer({ 'GET /api/brisquel/luts': { json: [] } });
});

const section = (title: string) => screen.queryByRole('heading', { name: title })?.closest('section') ?? null;
const fadesIn = (title: string) => {
  const found = section(title);
  return found ? within(found).queryAllByLabelText(/^Fade (In|Out)$/).length : 0;
};

function inspect(c: EditorClip) {
  useEditorStore.setState({ currentProjectId: 'p1', clips: [c], inspectedClipId: c.id });
  render(<ClipInspector />);
}

describe("the inspector's fades", () => {
  // clip, fades under Transform, fades under Audio
  it.each([
    ['a video', clip('v', V1, 0, 4), 2, 0],
    ['a still', clip('s', V1, 0, 4, { type: 'image', sourcePath: '/media/s.png' }), 2, 0],
    ['a sound', clip('a', A1, 0, 4), 0, 2],
  ])("%s's fades are in its own section", (_name, c, picture, sound) => {
    inspect(c);
    expect([fadesIn('Transform'), fadesIn('Audio')]).toEqual([picture, sound]);
  });

  it("a still's fade-in set here is the clip's", () => {
    inspect(clip('s', V1, 0, 4, { type: 'image', sourcePath: '/media/s.png' }));
    fireEvent.change(within(section('Transform')!).getByLabelText('Fade In'), { target: { value: '1.5' } });
    expect(useEditorStore.getState().clips[0].fadeIn).toBe(1.5);
  });
});
