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
