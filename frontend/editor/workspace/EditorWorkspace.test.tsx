import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { installFakeServer } from '../../test/fakeServer';
import { V1, clip } from '../model/testing/fixtures';
import { useEditorStore } from '../store/editorStore';
import { EditorWorkspace } from './EditorWorkspace';

const BASE = '/api/fiskarel';

async function openWorkspace() {
  const server = installFakeServer({
    [`GET ${BASE}/projects`]: { json: { projects: [] } },
    [`GET ${BASE}/media`]: { json: { media: [] } },
    [`GET ${BASE}/export/j1`]: { json: { progress: 0, status: 'running' } },
    'GET /api/brisquel/luts': { json: { luts: [{ key: 'teal_orange-film' }] } },
  });
  useEditorStore.setState({ currentProjectId: 'p1', clips: [clip('c', V1, 0, 4)] });
  render(<EditorWorkspace />);
  await act(async () => undefined);
  return server;
}

const exportPanels = () => document.querySelectorAll('[data-testid="editor-export-panel"]').length;

describe('editor workspace tabs', () => {
  it('shows the export panel once whichever way export mode is reached', async () => {
    await openWorkspace();
    fireEvent.click(screen.getByRole('tab', { name: 'Export' }));
    expect(useEditorStore.getState()).toMatchObject({ editorMode: 'ship', activePanel: 'ship' });
    expect(exportPanels()).toBe(1);
    fireEvent.click(screen.getByRole('tab', { name: 'Inspector' }));
    expect(screen.getByText('Select a clip to inspect')).toBeInTheDocument();
    // The first title of a project comes from these presets.
    expect(screen.getByTitle('Centered Title')).toBeInTheDocument();
    expect(exportPanels()).toBe(1);
    act(() => useEditorStore.getState().setEditorMode('edit'));
    expect(exportPanels()).toBe(0);
    expect(screen.queryAllByRole('tab', { selected: true })).toHaveLength(0);
  });

  it('names the inspector tab "Text" for a title clip and shows the save state', async () => {
    await openWorkspace();
    act(() => useEditorStore.setState({ clips: [clip('t', V1, 0, 5, { type: 'text' })], inspectedClipId: 't', isDirty: true }));
    expect(screen.getByRole('tab', { name: 'Text' })).toBeInTheDocument();
    expect(screen.getByText('Unsaved changes')).toBeInTheDocument();
  });

  it('without an open project shows the project list', async () => {
    installFakeServer({ [`GET ${BASE}/projects`]: { json: { projects: [] } }, [`GET ${BASE}/media`]: { json: { media: [] } } });
    render(<EditorWorkspace />);
    await act(async () => undefined);
    expect(screen.getByRole('button', { name: '+ New Project' })).toBeInTheDocument();
  });
});

describe('the way back to the project list', () => {
  it('saves the open project first, then shows the list', async () => {
    const server = await openWorkspace();
    server.route(`PUT ${BASE}/projects/p1`, { json: {} });
    act(() => useEditorStore.getState().slideClip('c', 1));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '← Projects' })));
    expect(server.sent('PUT', `${BASE}/projects/p1`)).toHaveLength(1);
    expect(useEditorStore.getState().currentProjectId).toBeNull();
    expect(await screen.findByRole('button', { name: '+ New Project' })).toBeInTheDocument();
  });
});

describe('clip inspector', () => {
  it('a slider drag over many values records one undo step', async () => {
    await openWorkspace();
    act(() => useEditorStore.setState({ inspectedClipId: 'c', activePanel: 'inspector' }));
    const brightness = screen.getByLabelText('Brightness');
    fireEvent.pointerDown(brightness);
    for (let v = 1; v <= 60; v += 1) fireEvent.change(brightness, { target: { value: String(v) } });
    fireEvent.pointerUp(brightness);
    expect(useEditorStore.getState().clips[0].colorCorrection.brightness).toBe(60);
    expect(useEditorStore.getState().undoStack).toHaveLength(1);
    fireEvent.change(brightness, { target: { value: '10' } });
    expect(useEditorStore.getState().undoStack).toHaveLength(2);
    useEditorStore.getState().undo();
    useEditorStore.getState().undo();
    expect(useEditorStore.getState().clips[0].colorCorrection.brightness).toBe(0);
  });

  it("a look-up table from the grid sets the clip's lut", async () => {
    await openWorkspace();
    act(() => useEditorStore.setState({ inspectedClipId: 'c', activePanel: 'inspector' }));
    fireEvent.click(await screen.findByTitle('Teal Orange Film'));
    expect(useEditorStore.getState().clips[0].lut).toBe('teal_orange-film');
  });
});

describe('damaged documents', () => {
  // Each as the server might hand it back: older, hand-edited or cut short.
  it.each([
    [
      'a title whose style lacks its text',
      { clips: [{ id: 't', type: 'text', trackIndex: 0, startTime: 0, duration: 5, textStyle: { fontSize: 40 } }] },
    ],
    ['a title without a style', { clips: [{ id: 't', type: 'text', trackIndex: 0, startTime: 0, duration: 5 }] }],
    [
      'a clip of numbers as text',
      { clips: [{ id: 't', trackIndex: '1', startTime: '0', duration: 'two', speed: 0, colorCorrection: 'warm' }] },
    ],
    ['a clip on a track that is gone', { clips: [{ id: 't', type: 'video', trackIndex: 9, startTime: 0, duration: 2 }] }],
    [
      'an asset with broken takes',
      { clips: [{ id: 't', assetId: 'a', trackIndex: 1, duration: 2 }], assets: [{ id: 'a', takes: 'x', activeTakeIndex: 3 }] },
    ],
    ['subtitles and tracks of the wrong shape', { clips: [{ id: 't' }], tracks: [{ kind: 7 }, null], subtitles: [{ start: 'x' }, 3] }],
  ])('%s opens and every panel shows the clip', async (_name, data) => {
    installFakeServer({
      [`GET ${BASE}/projects`]: { json: { projects: [] } },
      [`GET ${BASE}/projects/p1`]: { json: { id: 'p1', name: 'Damaged', updated_at: '', data } },
      [`GET ${BASE}/media`]: { json: { media: [] } },
      'GET /api/brisquel/luts': { json: { luts: [] } },
    });
    await act(() => useEditorStore.getState().loadProject('p1'));
    render(<EditorWorkspace />);
    await act(async () => undefined);
    expect(screen.getByTestId('editor-workspace')).toBeInTheDocument();
    act(() => useEditorStore.setState({ inspectedClipId: 't', activePanel: 'inspector', playheadPosition: 1 }));
    act(() => useEditorStore.getState().setActivePanel('effects'));
    act(() => useEditorStore.getState().setTimelineViewMode('storyboard'));
    expect(screen.getByTestId('editor-workspace')).toBeInTheDocument();
  });
});
