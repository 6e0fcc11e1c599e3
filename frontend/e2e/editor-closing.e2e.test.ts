import { describe, expect, it } from 'vitest';
import { CLIENT_HEADERS } from '../shell/api/config';
import { buildProjectDocument, type EditorDocument } from '../editor/model';
import { V1, clip } from '../editor/model/testing/fixtures';
import { initialEditorFields } from '../editor/store/editorState';
import { ORIGIN, openStudio } from './harness';
import { studioLifecycle } from './studioLifecycle';

const studio = studioLifecycle({ open: true });
const PROJECTS = `${ORIGIN}/api/fiskarel/projects`;

async function api<T>(path: string, init: RequestInit = {}): Promise<T> {
  const answer = await fetch(path, { ...init, headers: { ...CLIENT_HEADERS, 'Content-Type': 'application/json' } });
  expect(answer.ok, `${init.method ?? 'GET'} ${path}`).toBe(true);
  return (await answer.json()) as T;
}

describe('closing the page within the auto-save delay', () => {
  it('keeps the last edit of a project too large for a request that outlives the page', async () => {
    // 700 one-second clips: some 100 KiB of document.
    const data = buildProjectDocument({ ...initialEditorFields(), clips: Array.from({ length: 700 }, (_, i) => clip(`c${i}`, V1, i, 1)) });
    expect(JSON.stringify({ data }).length).toBeGreaterThan(64 * 1024);
    const { id } = await api<{ id: string }>(PROJECTS, { method: 'POST', body: JSON.stringify({ name: 'Long film', data }) });

    const { context, page } = studio.browser;
    await page.getByTestId('open-editor').click();
    await page.getByRole('listitem', { name: 'Long film' }).click();
    await page.locator('[data-clip-id="c0"]').click();
    await page.keyboard.press('Delete');
    await page.locator('[data-clip-id="c0"]').waitFor({ state: 'detached' });
    // The page goes while no save of it can reach the server (stopped, as the host stops it on closing).
    await studio.restartServer({}, () => page.close({ runBeforeUnload: true }));

    const next = await context.newPage();
    await openStudio(next);
    await next.getByTestId('open-editor').click();
    await expect
      .poll(async () => (await api<{ data: EditorDocument }>(`${PROJECTS}/${id}`)).data.clips.some((c) => c.id === 'c0'), {
        message: 'the server has the project without the deleted clip',
      })
      .toBe(false);
    const saved = (await api<{ data: EditorDocument }>(`${PROJECTS}/${id}`)).data.clips;
    expect(saved).toHaveLength(699);
  });
});
