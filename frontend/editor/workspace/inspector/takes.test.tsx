import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { installFakeServer, jsonResponse } from '../../../test/fakeServer';
import type { EditorAsset } from '../../model';
import { V1, V2, clip } from '../../model/testing/fixtures';
import { useEditorStore } from '../../store/editorStore';
import { ClipTakesPanel } from './ClipTakesPanel';
import { adoptNewTake, currentTakeIndex, deleteShownTake, switchTake } from './takes';

const take = (n: number) => ({ url: `/api/outputs/t${n}.mp4`, path: `/out/t${n}.mp4`, createdAt: n });
const asset = (over: Partial<EditorAsset> = {}): EditorAsset => ({
  id: 'x',
  createdAt: 0,
  type: 'video',
  path: '/out/t2.mp4',
  url: '',
  name: 'x',
  duration: 4,
  width: 0,
  height: 0,
  source_component: '',
  takes: [take(0), take(1), take(2)],
  activeTakeIndex: 2,
  ...over,
});

function setup() {
  useEditorStore.setState({
    currentProjectId: 'p1',
    assets: [asset()],
    clips: [
      clip('a', V1, 0, 4, { assetId: 'x', sourcePath: '/out/t2.mp4' }),
      clip('b', V2, 0, 4, { assetId: 'x', sourcePath: '/out/t2.mp4' }),
    ],
    inspectedClipId: 'a',
  });
}
const state = () => useEditorStore.getState();
const sources = () => state().clips.map((c) => [c.takeIndex, c.sourcePath]);

describe('takes', () => {
  it.each([
    [{ takeIndex: 1 }, {}, 1],
    [{ takeIndex: 7 }, {}, 2],
    [{}, { activeTakeIndex: 0 }, 0],
    [{}, { activeTakeIndex: 9 }, 2],
  ])('clip %o of asset %o shows take %i', (clipOver, assetOver, expected) => {
    expect(currentTakeIndex(clipOver, asset(assetOver))).toBe(expected);
  });

  it('switching, retaking and deleting keep every clip of the asset on the file the asset shows', () => {
    setup();
    switchTake(useEditorStore, 'x', 0);
    expect(sources()).toEqual([
      [0, '/out/t0.mp4'],
      [0, '/out/t0.mp4'],
    ]);
    adoptNewTake(useEditorStore, 'x', { url: '/api/outputs/t3.mp4', path: '/out/t3.mp4' });
    expect(sources()).toEqual([
      [3, '/out/t3.mp4'],
      [3, '/out/t3.mp4'],
    ]);
    deleteShownTake(useEditorStore, 'x', state().clips[0]);
    const a = state().assets[0];
    expect(a.takes).toHaveLength(3);
    expect(sources()).toEqual([
      [2, a.path],
      [2, a.path],
    ]);
    expect(currentTakeIndex(state().clips[0], a)).toBe(a.activeTakeIndex);
  });

  it('a failed retake says so in the panel and keeps the takes', async () => {
    setup();
    installFakeServer({ 'POST /api/fiskarel/retake': () => jsonResponse({ detail: 'Unknown asset' }, 404) });
    render(<ClipTakesPanel />);
    fireEvent.change(screen.getByPlaceholderText('Describe what to generate...'), { target: { value: 'again' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Regenerate' })));
    expect(screen.getByText('Retake failed: Unknown asset')).toBeInTheDocument();
    expect(state().assets[0].takes).toHaveLength(3);
  });

  it('a retake becomes the shown take', async () => {
    setup();
    installFakeServer({
      'POST /api/fiskarel/retake': () => jsonResponse({ url: '/api/outputs/r.mp4', path: '/out/r.mp4', thumbnail: '/api/outputs/r.jpg' }),
    });
    render(<ClipTakesPanel />);
    fireEvent.change(screen.getByPlaceholderText('Describe what to generate...'), { target: { value: 'again' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Regenerate' })));
    expect(sources()).toEqual([
      [3, '/out/r.mp4'],
      [3, '/out/r.mp4'],
    ]);
    expect(screen.getAllByRole('img')).toHaveLength(4);
  });
});
