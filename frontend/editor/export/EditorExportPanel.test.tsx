import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer, type FakeServer } from '../../test/fakeServer';
import { registerToastReceiver } from '../../shell/feedback/toast';
import { A1, V1, clip } from '../model/testing/fixtures';
import { useUiStore } from '../../shell/stores';
import { useEditorStore } from '../store/editorStore';
import { EditorExportPanel } from './EditorExportPanel';

const BASE = '/api/fiskarel';
const downloads: { name: string; blob: Blob }[] = [];

function openProject(name = 'My Film', clips = [clip('a', V1, 0, 10), clip('s', A1, 0, 10)]) {
  useEditorStore.setState({ currentProjectId: 'p1', projects: [{ id: 'p1', name, updated_at: '' }], clips, editorMode: 'ship' });
}

let server: FakeServer;
beforeEach(() => {
  downloads.length = 0;
  server = installFakeServer({
    [`POST ${BASE}/export`]: { json: { job_id: 'j1', status: 'queued', progress: 0 } },
    [`GET ${BASE}/export/j1`]: { json: { status: 'running', progress: 50 } },
    [`POST ${BASE}/export/j1/cancel`]: { json: {} },
    [`PUT ${BASE}/projects/p1`]: { json: {} },
  });
  let blob: Blob | null = null;
  vi.spyOn(URL, 'createObjectURL').mockImplementation((b) => ((blob = b as Blob), 'blob:x'));
  vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    downloads.push({ name: this.download, blob: blob! });
  });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const button = (name: string) => screen.getByRole('button', { name });

describe('export panel', () => {
  it('an empty timeline cannot be exported and has no estimates', () => {
    openProject('My Film', []);
    render(<EditorExportPanel />);
    expect(button('Start Export')).toBeDisabled();
    expect(button('Export FCPXML')).toBeDisabled();
    expect(button('Export SRT')).toBeDisabled();
    expect(screen.getByText('Est. Size').nextSibling).toHaveTextContent('--');
  });

  it('shows the fields each format needs', () => {
    openProject();
    render(<EditorExportPanel />);
    expect(screen.getByText('Duration').nextSibling).toHaveTextContent('0:10');
    expect(screen.getByText('Est. Size').nextSibling).toHaveTextContent('~14.5 MB');
    fireEvent.change(screen.getByLabelText('Format'), { target: { value: 'png_sequence' } });
    expect(screen.getByLabelText('Folder Name')).toHaveValue('My_Film');
    expect(screen.queryByLabelText('Audio')).toBeNull();
    expect(screen.queryByLabelText('Quality')).toBeNull();
    expect(screen.getByText('Est. Frames').nextSibling).toHaveTextContent('300');
    fireEvent.change(screen.getByLabelText('Format'), { target: { value: 'mp4' } });
    fireEvent.change(screen.getByLabelText('Audio'), { target: { value: 'audio_only' } });
    expect(screen.queryByLabelText('Resolution')).toBeNull();
    expect(screen.queryByLabelText('Quality')).toBeNull();
    fireEvent.change(screen.getByLabelText('Filename'), { target: { value: '   ' } });
    expect(button('Start Export')).toBeDisabled();
  });

  it('renders with the chosen settings, follows the job every 500 ms and goes back to its form', async () => {
    vi.useFakeTimers();
    openProject();
    render(<EditorExportPanel />);
    fireEvent.change(screen.getByLabelText('Format'), { target: { value: 'mov' } });
    fireEvent.change(screen.getByLabelText('Filename'), { target: { value: ' My_Film.mov ' } });
    await act(async () => fireEvent.click(button('Start Export')));
    const body = server.sent('POST', `${BASE}/export`)[0].body as { output_path: string; manifest: { output: unknown } };
    expect(body.output_path).toBe('My_Film.mov');
    expect(body.manifest.output).toEqual({
      codec: 'prores_ks',
      preset: 'standard',
      crf: 0,
      width: 1920,
      height: 1080,
      fps: 30,
      audio: 'include',
    });
    expect(screen.getByText('Exporting...')).toBeInTheDocument();
    expect(screen.getByText('Preparing export...')).toBeInTheDocument();

    await act(() => vi.advanceTimersByTimeAsync(499));
    expect(server.sent('GET', `${BASE}/export/j1`)).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByText('Rendering video...')).toBeInTheDocument();
    expect(screen.getByText('50%')).toBeInTheDocument();
    expect(screen.getByText(/^ETA: /)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Back to Edit' })).toBeNull();

    server.route(`GET ${BASE}/export/j1`, { json: { status: 'done', progress: 100, output: { filename: 'My_Film.mov', type: 'video' } } });
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(screen.getByText('Export complete!')).toBeInTheDocument();
    expect(screen.getByText('My_Film.mov')).toBeInTheDocument();
    fireEvent.click(button('Open File'));
    expect(document.querySelector('video')).toHaveAttribute('src', 'http://localhost:8000/api/outputs/My_Film.mov');
    await act(() => vi.advanceTimersByTimeAsync(2000));
    // Finished: no more polls.
    expect(server.sent('GET', `${BASE}/export/j1`)).toHaveLength(2);

    fireEvent.click(button('Back to Edit'));
    expect(useEditorStore.getState().editorMode).toBe('edit');
    expect(button('Start Export')).toBeEnabled();
  });

  it('keeps its choices for the open project, through an export and a panel shown again; another project starts afresh', async () => {
    openProject();
    const { unmount } = render(<EditorExportPanel />);
    fireEvent.change(screen.getByLabelText('Resolution'), { target: { value: '1' } });
    fireEvent.change(screen.getByLabelText('FPS'), { target: { value: '24' } });
    fireEvent.change(screen.getByLabelText('Quality'), { target: { value: 'Low' } });
    fireEvent.change(screen.getByLabelText('Format'), { target: { value: 'mov' } });
    fireEvent.change(screen.getByLabelText('Quality'), { target: { value: 'hq' } });
    await act(async () => fireEvent.click(button('Start Export')));
    act(() => useEditorStore.setState({ exportJobId: null, exportStatus: { status: 'done', progress: 100 } }));
    fireEvent.click(button('Back to Edit'));
    unmount();

    render(<EditorExportPanel />);
    const chosen = () =>
      ['Format', 'Resolution', 'FPS', 'Quality', 'Filename'].map((l) => (screen.getByLabelText(l) as HTMLSelectElement).value);
    expect(chosen()).toEqual(['mov', '1', '24', 'hq', 'My_Film.mov']);
    // Each format keeps its own quality.
    fireEvent.change(screen.getByLabelText('Format'), { target: { value: 'mp4' } });
    expect(screen.getByLabelText('Quality')).toHaveValue('Low');

    server.route(`POST ${BASE}/projects`, { json: { id: 'p2', name: 'Other', updated_at: '' } });
    await act(() => useEditorStore.getState().createProject('Other'));
    expect(chosen()).toEqual(['mp4', '0', '30', 'High', 'Other.mp4']);
  });

  it('offers MOV the ProRes profiles, sends the chosen one and estimates its rate', async () => {
    openProject();
    render(<EditorExportPanel />);
    fireEvent.change(screen.getByLabelText('Format'), { target: { value: 'mov' } });
    const offered = [...(screen.getByLabelText('Quality') as HTMLSelectElement).options].map((o) => o.textContent);
    expect(offered).toEqual(['ProRes 422 Proxy', 'ProRes 422 LT', 'ProRes 422', 'ProRes 422 HQ']);
    expect(screen.getByLabelText('Quality')).toHaveValue('standard');
    const size = () => screen.getByText('Est. Size').nextSibling?.textContent;
    const standard = size();
    fireEvent.change(screen.getByLabelText('Quality'), { target: { value: 'proxy' } });
    expect(size()).not.toBe(standard);
    await act(async () => fireEvent.click(button('Start Export')));
    const body = server.sent('POST', `${BASE}/export`)[0].body as { manifest: { output: { codec: string; preset: string } } };
    expect(body.manifest.output).toMatchObject({ codec: 'prores_ks', preset: 'proxy', crf: 0 });
  });

  it('the name takes the format and audio choice, shown in the field before the export starts', async () => {
    openProject();
    render(<EditorExportPanel />);
    const name = () => screen.getByLabelText('Filename');
    fireEvent.change(name(), { target: { value: 'film_noext' } });
    fireEvent.blur(name());
    expect(name()).toHaveValue('film_noext.mp4');
    fireEvent.change(screen.getByLabelText('Audio'), { target: { value: 'audio_only' } });
    expect(screen.getByText('Est. Size').nextSibling).toHaveTextContent('~1.8 MB');
    fireEvent.change(name(), { target: { value: 'mix2' } });
    await act(async () => fireEvent.click(button('Start Export')));
    const body = server.sent('POST', `${BASE}/export`)[0].body as { output_path: string; manifest: { output: { audio: string } } };
    expect([body.output_path, body.manifest.output.audio]).toEqual(['mix2.wav', 'only']);
  });

  it.each([
    ['a film whose picture the player cannot decode says so', 0, true],
    ['a film the player shows plays in the panel', 320, false],
  ])('%s', async (_name, videoWidth, refused) => {
    vi.useFakeTimers();
    openProject();
    render(<EditorExportPanel />);
    server.route(`GET ${BASE}/export/j1`, { json: { status: 'done', progress: 100, output: { filename: 'My_Film.mov', type: 'video' } } });
    await act(async () => fireEvent.click(button('Start Export')));
    await act(() => vi.advanceTimersByTimeAsync(500));
    fireEvent.click(button('Open File'));
    const player = document.querySelector('video')!;
    Object.defineProperty(player, 'videoWidth', { value: videoWidth });
    fireEvent.loadedMetadata(player);
    expect(document.querySelector('video') !== null).toBe(!refused);
    expect(screen.queryByRole('alert')?.textContent ?? '').toMatch(refused ? /cannot play My_Film\.mov.*desktop video player/ : /^$/);
  });

  it("a finished folder of frames can't be played; Open Folder shows the studio's outputs", async () => {
    vi.useFakeTimers();
    openProject();
    render(<EditorExportPanel />);
    fireEvent.change(screen.getByLabelText('Format'), { target: { value: 'png_sequence' } });
    server.route(`GET ${BASE}/export/j1`, { json: { status: 'done', progress: 100, output: { filename: 'My_Film', type: 'folder' } } });
    await act(async () => fireEvent.click(button('Start Export')));
    expect((server.sent('POST', `${BASE}/export`)[0].body as { output_path: string }).output_path).toBe('My_Film');
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(screen.getByText('My_Film/')).toBeInTheDocument();
    expect(button('Open File')).toBeDisabled();
    fireEvent.click(button('Open Folder'));
    expect(useUiStore.getState().mode).toBe('gallery');
  });

  it("a refused start stays on the form and shows the server's reason", async () => {
    server.route(`POST ${BASE}/export`, { status: 400, json: { detail: 'The film would be longer than 2 hours, the longest rendered' } });
    openProject();
    render(<EditorExportPanel />);
    fireEvent.change(screen.getByLabelText('Audio'), { target: { value: 'audio_only' } });
    expect(screen.getByLabelText('Filename')).toHaveValue('My_Film.wav');
    await act(async () => fireEvent.click(button('Start Export')));
    expect(await screen.findByRole('alert')).toHaveTextContent('longer than 2 hours');
    expect(button('Start Export')).toBeEnabled();
  });

  it("shows a failed render with the server's reason, and a cancel returns to the form", async () => {
    vi.useFakeTimers();
    openProject();
    render(<EditorExportPanel />);
    await act(async () => fireEvent.click(button('Start Export')));
    await act(async () => fireEvent.click(button('Cancel Export')));
    expect(server.sent('POST', `${BASE}/export/j1/cancel`)).toHaveLength(1);
    expect(button('Start Export')).toBeInTheDocument();

    server.route(`GET ${BASE}/export/j1`, { json: { status: 'error', progress: 12, error: 'Clip 2 could not be read' } });
    await act(async () => fireEvent.click(button('Start Export')));
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(screen.getByText('Export failed')).toBeInTheDocument();
    expect(screen.getByText('Clip 2 could not be read')).toBeInTheDocument();
  });

  it("writes FCPXML and SRT under the project's safe name", async () => {
    openProject('Mein Film!');
    useEditorStore.setState({ subtitles: [{ id: 's', start: 1, end: 2, text: 'Hallo' }] });
    render(<EditorExportPanel />);
    fireEvent.click(button('Export FCPXML'));
    fireEvent.click(button('Export SRT'));
    expect(downloads.map((d) => [d.name, d.blob.type])).toEqual([
      ['Mein_Film_.fcpxml', 'application/xml'],
      ['Mein_Film_.srt', 'text/plain'],
    ]);
    const xml = await downloads[0].blob.text();
    expect(xml).toContain('<project name="Mein Film!">');
    expect(xml).toContain('Hallo');
    expect(await downloads[1].blob.text()).toBe('1\n00:00:01,000 --> 00:00:02,000\nHallo\n');
  });

  it.each([
    ['a valid file replaces the subtitles as one undo step', '1\n00:00:01,000 --> 00:00:02,000\nNew\n', ['New'], 1, []],
    ['a file without valid cues changes nothing, and says so', 'no cues here\n', ['Old'], 0, ['No subtitles found in that SRT file']],
  ])('Import SRT: %s', async (_name, text, texts, steps, said) => {
    openProject();
    const toasts: string[] = [];
    const stopToasts = registerToastReceiver((message) => toasts.push(message));
    useEditorStore.setState({ subtitles: [{ id: 'o', start: 0, end: 1, text: 'Old' }] });
    render(<EditorExportPanel />);
    const input = screen.getByTestId('srt-file') as HTMLInputElement;
    expect(input).toHaveAttribute('accept', '.srt');
    await act(async () => {
      fireEvent.change(input, { target: { files: [new File([text], 'subs.srt')] } });
      await new Promise((done) => setTimeout(done, 0));
    });
    expect(useEditorStore.getState().subtitles.map((s) => s.text)).toEqual(texts);
    expect(useEditorStore.getState().undoStack).toHaveLength(steps);
    expect(useEditorStore.getState().isDirty).toBe(steps > 0);
    expect(toasts).toEqual(said);
    stopToasts();
  });
});
