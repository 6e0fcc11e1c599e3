import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer, type FakeServer } from '../../test/fakeServer';
import type { EditorProject } from '../editorRecords';
import { useEditorStore } from '../store/editorStore';
import { EditorProjectList, openClickDelayMs } from './EditorProjectList';
import { formatEditorProjectDuration, formatProjectDate, projectClipCount } from './projectCard';

const BASE = '/api/fiskarel';
const withEnds = (...ends: number[]) => ({ clips: ends.map((timeline_end) => ({ startTime: 0, duration: timeline_end, timeline_end })) });
const projects: EditorProject[] = [
  { id: 'old', name: 'Old cut', updated_at: '2025-03-05T12:00:00.000Z', data: withEnds(4) as never },
  { id: 'new', name: 'New cut', updated_at: '2026-01-10T12:00:00.000Z', data: withEnds(65.4, 3) as never },
];

let server: FakeServer;
beforeEach(() => {
  vi.useFakeTimers();
  server = installFakeServer({
    [`GET ${BASE}/projects`]: { json: { projects } },
    [`GET ${BASE}/projects/old`]: { json: projects[0] },
    [`GET ${BASE}/projects/new`]: { json: projects[1] },
    [`PUT ${BASE}/projects/old`]: { json: {} },
    [`DELETE ${BASE}/projects/old`]: { json: {} },
    [`POST ${BASE}/projects`]: { json: { id: 'made', name: 'Untitled', updated_at: '2026-02-01T00:00:00Z', data: null } },
  });
});
afterEach(() => vi.useRealTimers());

async function showList() {
  render(<EditorProjectList />);
  await act(() => vi.advanceTimersByTimeAsync(0));
}
const card = (name: string) => screen.getByRole('listitem', { name });
const requests = () => server.all().map((r) => `${r.method} ${r.path.replace(BASE, '')}`);

describe('project cards', () => {
  it.each([
    [{ data: withEnds(65.4, 3) }, '01:05', '2 clips'],
    [{ data: withEnds(4) }, '00:04', '1 clip'],
    [{ data: null }, '00:00', '0 clips'],
    // Clips without the server's end count, but add no length.
    [{ data: { clips: [{ startTime: 0, duration: 9 }] } }, '00:00', '1 clip'],
    [{ manifest: withEnds(10), data: withEnds(1, 2) }, '00:10', '1 clip'],
    // The list answers the length and the count without the document.
    [{ duration: 125.9, clip_count: 200 }, '02:05', '200 clips'],
    [{ duration: 0, clip_count: 1 }, '00:00', '1 clip'],
  ])('%j shows %s -- %s', (doc, length, count) => {
    const project = { id: 'p', name: 'P', updated_at: '', ...doc } as EditorProject;
    expect([formatEditorProjectDuration(project), projectClipCount(project)]).toEqual([length, count]);
  });

  it('lists newest first with date, length and clips', async () => {
    await showList();
    expect(screen.getAllByRole('listitem').map((li) => li.getAttribute('aria-label'))).toEqual(['New cut', 'Old cut']);
    expect(card('New cut')).toHaveTextContent(formatProjectDate('2026-01-10T12:00:00.000Z'));
    expect(formatProjectDate('2025-03-05T12:00:00.000Z')).toBe('Mar 5, 2025');
    expect(card('New cut')).toHaveTextContent('01:05 -- 2 clips');
  });

  it('says so when there are no projects, and makes one', async () => {
    server.route(`GET ${BASE}/projects`, { json: { projects: [] } });
    await showList();
    expect(screen.getByText('No projects yet. Create one to get started.')).toBeInTheDocument();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '+ New Project' })));
    expect(server.sent('POST', `${BASE}/projects`)[0].body).toEqual({ name: 'Untitled', data: null });
    expect(useEditorStore.getState().currentProjectId).toBe('made');
  });

  it('a double click on "+ New Project" makes one project', async () => {
    let answer!: () => void;
    const made = { id: 'made', name: 'Untitled', updated_at: '', data: null };
    server.route(`POST ${BASE}/projects`, () => new Promise((done) => (answer = () => done({ json: made }))));
    await showList();
    const button = screen.getByRole('button', { name: '+ New Project' });
    fireEvent.click(button);
    fireEvent.click(button);
    expect(button).toBeDisabled();
    await act(() => vi.advanceTimersByTimeAsync(0));
    await act(async () => answer());
    expect(server.sent('POST', `${BASE}/projects`)).toHaveLength(1);
  });
});

describe('opening and renaming', () => {
  it('a single click opens the project once the double-click wait is over', async () => {
    await showList();
    fireEvent.click(card('Old cut'));
    await act(() => vi.advanceTimersByTimeAsync(openClickDelayMs - 1));
    expect(requests()).not.toContain('GET /projects/old');
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(useEditorStore.getState().currentProjectId).toBe('old');
  });

  it('Enter on a card opens it; F2 renames it; keys in the rename field open nothing', async () => {
    await showList();
    act(() => card('Old cut').focus());
    fireEvent.keyDown(card('Old cut'), { key: 'F2' });
    const field = within(card('Old cut')).getByRole('textbox');
    fireEvent.keyDown(field, { key: ' ' });
    await act(() => vi.advanceTimersByTimeAsync(openClickDelayMs));
    expect(requests()).not.toContain('GET /projects/old');
    fireEvent.keyDown(field, { key: 'Escape' });
    fireEvent.keyDown(card('New cut'), { key: 'Enter' });
    await act(() => vi.advanceTimersByTimeAsync(openClickDelayMs));
    expect(useEditorStore.getState().currentProjectId).toBe('new');
  });

  it('a double-click renames without opening first, and Enter then leaving the field renames once', async () => {
    await showList();
    // The clicks of a double-click, as far apart as a quick hand makes them.
    fireEvent.click(card('Old cut'));
    await act(() => vi.advanceTimersByTimeAsync(120));
    fireEvent.click(card('Old cut'));
    fireEvent.doubleClick(card('Old cut'));
    const field = screen.getByLabelText('Project name');
    expect(field).toHaveFocus();
    await act(() => vi.advanceTimersByTimeAsync(openClickDelayMs * 2));
    expect(requests()).toEqual(['GET /projects']);

    fireEvent.change(field, { target: { value: '  Final cut ' } });
    await act(async () => {
      fireEvent.keyDown(field, { key: 'Enter' });
      fireEvent.blur(field);
    });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(server.sent('PUT', `${BASE}/projects/old`).map((r) => r.body)).toEqual([{ name: 'Final cut' }]);
    expect(requests().filter((r) => r === 'GET /projects')).toHaveLength(2);
    expect(screen.queryByLabelText('Project name')).toBeNull();
  });

  it.each([
    ['Escape', (field: HTMLElement) => fireEvent.keyDown(field, { key: 'Escape' })],
    ['a blank name', (field: HTMLElement) => (fireEvent.change(field, { target: { value: '  ' } }), fireEvent.blur(field))],
  ])('%s cancels a rename started from the menu, which opens nothing', async (_name, end) => {
    await showList();
    fireEvent.click(within(card('Old cut')).getByTitle('More actions'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Rename' }));
    const field = screen.getByLabelText('Project name');
    expect(field).toHaveValue('Old cut');
    await act(async () => end(field));
    await act(() => vi.advanceTimersByTimeAsync(openClickDelayMs * 2));
    expect(requests()).toEqual(['GET /projects']);
    expect(card('Old cut')).toHaveTextContent('Old cut');
  });
});

describe('the menu and deleting', () => {
  it('closes on a press outside it or on Escape', async () => {
    await showList();
    const more = within(card('Old cut')).getByTitle('More actions');
    fireEvent.click(more);
    expect(screen.getByRole('menu')).toBeInTheDocument();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.click(more);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('asks first, cancels on Cancel, and deletes on Delete', async () => {
    await showList();
    const remove = () => {
      fireEvent.click(within(card('Old cut')).getByTitle('More actions'));
      fireEvent.click(screen.getByRole('menuitem', { name: 'Delete' }));
    };
    remove();
    const dialog = screen.getByRole('dialog', { name: 'Delete Project' });
    expect(dialog).toHaveTextContent('Are you sure you want to delete "Old cut"? This action cannot be undone.');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    remove();
    await act(async () => fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Delete' })));
    await act(() => vi.advanceTimersByTimeAsync(openClickDelayMs * 2));
    expect(requests()).toEqual(['GET /projects', 'DELETE /projects/old']);
    expect(screen.queryByRole('listitem', { name: 'Old cut' })).toBeNull();
  });
});
