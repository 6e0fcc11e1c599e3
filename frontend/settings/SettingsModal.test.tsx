import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeServer, type FakeServer } from '../test/fakeServer';
import { useQueueStore, useSettingsStore, useUiStore } from '../shell/stores';
import { settingKey } from '../shell/stores/settingsStore';
import { SettingsModal } from './SettingsModal';
import { useSettingsDialogStore } from './settingsDialogStore';

const STATUS = {
  models: [
    { key: 'zimage', display_name: 'Z-Image Turbo', tier: 'starter', installed: true, size_mb: 12000 },
    { key: 'ltx', display_name: 'LTX', tier: 'feature', installed: false, size_mb: 900 },
    { key: 'sam', display_name: 'SAM', tier: 'feature', installed: false, size_mb: 350 },
  ],
  tiers: { starter: { installed: 1, total: 1, installed_mb: 12000, total_mb: 12000 } },
};
const CHECKS = [
  { name: 'ffmpeg', version: '6.1', status: 'ok', detail: '' },
  { name: 'CUDA', version: '', status: 'warn', detail: 'No graphics card' },
  { name: 'Odd', version: '1', status: 'missing', detail: '' },
];

let server: FakeServer;

beforeEach(() => {
  server = installFakeServer({
    'GET /api/settings': { json: { output_dir: '/data/out' } },
    'POST /api/settings': { json: { ok: true } },
    'GET /api/civitai/token': { json: { has_token: false } },
    'POST /api/civitai/token': { json: { ok: true } },
    'GET /api/system/check-deps': { json: { checks: CHECKS } },
    'GET /api/models/status': { json: STATUS },
    'POST /api/models/download': { json: { ok: true } },
    'GET /api/settings/pick-folder': { status: 400, json: { detail: 'No folder selected' } },
  });
  useQueueStore.setState({
    styles: [
      { key: 'default', name: 'Default', category: 'General' },
      { key: 'ink', name: 'Ink', category: 'Art' },
    ],
    aspectRatios: [
      { key: '9:16', width: 720, height: 1280 },
      { key: '1:1', width: 1024, height: 1024 },
    ],
  });
});

afterEach(() => vi.unstubAllGlobals());

async function openDialog() {
  render(<SettingsModal />);
  act(() => useUiStore.getState().setSettingsOpen(true));
  const dialog = await screen.findByTestId('settings-dialog');
  await waitFor(() => expect(screen.getByLabelText('settings.saveLocation')).toHaveValue('/data/out'));
  return dialog;
}

describe('page settings over the stores', () => {
  it('names each language in its own spelling', async () => {
    await openDialog();
    const names = [...screen.getByLabelText<HTMLSelectElement>('settings.language').options].map((o) => o.text);
    expect(names).toEqual(['English', 'Italiano', 'Español', 'Français', 'Deutsch']);
  });

  it.each([
    ['language', () => fireEvent.change(screen.getByLabelText('settings.language'), { target: { value: 'de' } }), 'de'],
    ['theme', () => fireEvent.click(screen.getByRole('button', { name: 'settings.light' })), 'light'],
    ['defaultStyle', () => fireEvent.change(screen.getByLabelText('settings.defaultStyle'), { target: { value: 'ink' } }), 'ink'],
    [
      'defaultAspectRatio',
      () => fireEvent.change(screen.getByLabelText('settings.defaultAspectRatio'), { target: { value: '1:1' } }),
      '1:1',
    ],
    ['enhancePrompt', () => fireEvent.click(screen.getByRole('switch', { name: 'settings.promptEnhance' })), false],
    ['reduceMotion', () => fireEvent.click(screen.getByRole('switch', { name: 'settings.reduceMotion' })), true],
    ['showNsfw', () => fireEvent.click(screen.getByRole('switch', { name: 'Show NSFW results' })), true],
  ] as const)('%s is written to the settings store and local storage', async (name, act, value) => {
    await openDialog();
    act();
    expect(useSettingsStore.getState()[name]).toBe(value);
    expect(localStorage.getItem(settingKey(name))).toBe(JSON.stringify(value));
  });

  it('shows the store values it edits', async () => {
    useSettingsStore.getState().setTheme('system');
    useSettingsStore.getState().setDefaultStyle('ink');
    await openDialog();
    expect(screen.getByRole('button', { name: 'settings.system' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByLabelText('settings.defaultStyle')).toHaveValue('ink');
  });
});

describe('save location', () => {
  it.each([
    ['the saved folder', '/data/out', true],
    ['the saved folder with spaces', '  /data/out ', true],
    ['only spaces', '   ', true],
    ['a new folder', '/data/new', false],
  ])('Apply with %s: disabled %s', async (_, text, disabled) => {
    await openDialog();
    fireEvent.change(screen.getByLabelText('settings.saveLocation'), { target: { value: text } });
    expect(screen.getByRole('button', { name: 'settings.apply' }).hasAttribute('disabled')).toBe(disabled);
  });

  it('Apply saves the trimmed folder, and a refusal shows the server detail', async () => {
    await openDialog();
    fireEvent.change(screen.getByLabelText('settings.saveLocation'), { target: { value: ' /data/new ' } });
    fireEvent.click(screen.getByRole('button', { name: 'settings.apply' }));
    await waitFor(() => expect(server.sent('POST', '/api/settings')[0]?.body).toEqual({ output_dir: '/data/new' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'settings.apply' })).toBeDisabled());
    server.route('POST /api/settings', { status: 400, json: { detail: 'Folder is not writable' } });
    fireEvent.change(screen.getByLabelText('settings.saveLocation'), { target: { value: '/root' } });
    fireEvent.click(screen.getByRole('button', { name: 'settings.apply' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Folder is not writable');
  });

  it('a cancelled chooser is silent; a chooser that fails says why', async () => {
    await openDialog();
    fireEvent.click(screen.getByRole('button', { name: 'settings.browse' }));
    await waitFor(() => expect(server.sent('GET', '/api/settings/pick-folder')).toHaveLength(1));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByLabelText('settings.saveLocation')).toHaveValue('/data/out');
    server.route('GET /api/settings/pick-folder', { status: 501, json: { detail: 'No folder chooser on this machine' } });
    fireEvent.click(screen.getByRole('button', { name: 'settings.browse' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('No folder chooser on this machine');
    expect(server.sent('POST', '/api/settings')).toHaveLength(0);
  });

  it('a chosen folder is saved at once', async () => {
    server.route('GET /api/settings/pick-folder', { json: { path: '/data/picked' } });
    await openDialog();
    fireEvent.click(screen.getByRole('button', { name: 'settings.browse' }));
    await waitFor(() => expect(server.sent('POST', '/api/settings')[0]?.body).toEqual({ output_dir: '/data/picked' }));
    expect(screen.getByLabelText('settings.saveLocation')).toHaveValue('/data/picked');
  });
});

describe('catalogue token', () => {
  const tokenField = () => screen.getByLabelText('CivitAI API Token');

  it('saves a token, never shows it back, and clears it', async () => {
    await openDialog();
    const button = () => within(tokenField().parentElement!).getByRole('button');
    expect(tokenField()).toHaveAttribute('type', 'password');
    expect(tokenField()).toHaveAttribute('placeholder', 'Paste your CivitAI API key…');
    expect(button()).toHaveTextContent('Save');
    expect(button()).toBeDisabled();
    fireEvent.change(tokenField(), { target: { value: '  sekrit  ' } });
    fireEvent.click(button());
    await waitFor(() => expect(tokenField()).toHaveAttribute('placeholder', '••••••••  (token saved)'));
    expect(server.sent('POST', '/api/civitai/token')[0].body).toEqual({ token: 'sekrit' });
    expect(tokenField()).toHaveValue('');
    expect(button()).toHaveTextContent('Clear');
    fireEvent.click(button());
    await waitFor(() => expect(tokenField()).toHaveAttribute('placeholder', 'Paste your CivitAI API key…'));
    expect(server.sent('POST', '/api/civitai/token')[1].body).toEqual({ token: '' });
  });

  it('a failed save keeps the field text', async () => {
    server.route('POST /api/civitai/token', { status: 500, json: { detail: 'disk full' } });
    await openDialog();
    fireEvent.change(tokenField(), { target: { value: 'abc' } });
    fireEvent.click(within(tokenField().parentElement!).getByRole('button'));
    await waitFor(() => expect(server.sent('POST', '/api/civitai/token')).toHaveLength(1));
    await waitFor(() => expect(within(tokenField().parentElement!).getByRole('button')).toHaveTextContent('Save'));
    expect(tokenField()).toHaveValue('abc');
  });
});

describe('component check', () => {
  it('lists the checks with coloured dots, and both lists survive a close while the folder reloads', async () => {
    await openDialog();
    fireEvent.click(screen.getByRole('button', { name: 'settings.checkComponents' }));
    const list = await screen.findByTestId('dependency-list');
    const dots = [...list.querySelectorAll('[data-status]')].map((dot) => (dot as HTMLElement).style.background);
    expect(dots).toEqual(['rgb(74, 222, 128)', 'rgb(251, 191, 36)', 'transparent']);
    expect(screen.getByText('No graphics card')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Download 2 Missing Models' })).toBeInTheDocument();
    act(() => useUiStore.getState().setSettingsOpen(false));
    act(() => useUiStore.getState().setSettingsOpen(true));
    await screen.findByTestId('dependency-list');
    await waitFor(() => expect(server.sent('GET', '/api/settings')).toHaveLength(2));
    expect(server.sent('GET', '/api/civitai/token')).toHaveLength(2);
  });

  it('removes the list when either request fails', async () => {
    await openDialog();
    fireEvent.click(screen.getByRole('button', { name: 'settings.checkComponents' }));
    await screen.findByTestId('dependency-list');
    server.route('GET /api/models/status', { status: 500, json: {} });
    fireEvent.click(screen.getByRole('button', { name: 'settings.checkComponents' }));
    await waitFor(() => expect(screen.queryByTestId('dependency-list')).toBeNull());
    expect(screen.queryByRole('button', { name: /Missing Model/ })).toBeNull();
  });
});

describe('missing-model batch', () => {
  it('counts a refused request as failed, so the line reaches its total and says so', async () => {
    server.route('POST /api/models/download', (request) =>
      (request.body as { key: string }).key === 'sam' ? { status: 500, json: { detail: 'no space' } } : { json: { ok: true } },
    );
    await openDialog();
    fireEvent.click(screen.getByRole('button', { name: 'settings.checkComponents' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Download 2 Missing Models' }));
    await waitFor(() => expect(server.sent('POST', '/api/models/download')).toHaveLength(2));
    expect(server.sent('POST', '/api/models/download').map((r) => r.body)).toEqual([{ key: 'ltx' }, { key: 'sam' }]);
    const progress = await screen.findByTestId('model-progress');
    await waitFor(() => expect(progress).toHaveTextContent('Downloading models: 1 / 2 complete (1 failed)'));
    expect(screen.queryByRole('button', { name: /Missing Model/ })).toBeNull();
    act(() => useUiStore.getState().onModelDownloadComplete());
    expect(progress).toHaveTextContent('Downloading models: 2 / 2 complete (1 failed)');
    expect(progress).toHaveTextContent('All downloads finished. Please restart the app to apply changes.');
  });

  it('the next component check resets the counters and shows the button again', async () => {
    await openDialog();
    fireEvent.click(screen.getByRole('button', { name: 'settings.checkComponents' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Download 2 Missing Models' }));
    await screen.findByTestId('model-progress');
    fireEvent.click(screen.getByRole('button', { name: 'settings.checkComponents' }));
    await screen.findByRole('button', { name: 'Download 2 Missing Models' });
    expect(screen.queryByTestId('model-progress')).toBeNull();
  });
});

describe('model inventory', () => {
  it('loads once on its first opening, not again after a failure until Refresh', async () => {
    server.route('GET /api/models/status', { status: 500, json: {} });
    await openDialog();
    fireEvent.click(screen.getByRole('button', { name: 'Expand' }));
    await waitFor(() => expect(server.sent('GET', '/api/models/status')).toHaveLength(1));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Refresh' })).toBeEnabled());
    expect(server.sent('GET', '/api/models/status')).toHaveLength(1);
    server.route('GET /api/models/status', { json: { ...STATUS, downloading: ['sam'] } });
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    const inventory = screen.getByTestId('model-inventory');
    await within(inventory).findByText('Starter Pack');
    expect(within(inventory).getByText('1/1 installed (12.0 GB / 12.0 GB)')).toBeInTheDocument();
    expect(within(inventory).queryByText(/installed \(/, { selector: '[data-tier="feature"] *' })).toBeNull();
    const sam = inventory.querySelector('[data-model="sam"]')!;
    expect(sam).toHaveTextContent('Downloading...');
  });

  it('Get shows the row as downloading and returns the button when the request fails', async () => {
    useSettingsDialogStore.setState({ modelStatus: STATUS as never, inventoryOpen: true });
    server.route('POST /api/models/download', { status: 500, json: {} });
    await openDialog();
    const ltx = screen.getByTestId('model-inventory').querySelector('[data-model="ltx"]') as HTMLElement;
    fireEvent.click(within(ltx).getByRole('button', { name: 'Get' }));
    expect(ltx).toHaveTextContent('Downloading...');
    await within(ltx).findByRole('button', { name: 'Get' });
    expect(server.sent('POST', '/api/models/download')[0].body).toEqual({ key: 'ltx' });
  });

  it.each([
    ['completes', (key: string) => useUiStore.getState().onModelDownloadComplete(key), true],
    ['fails', (key: string) => useUiStore.getState().onModelDownloadFailed(key), false],
  ])('a row follows its download events until it %s, then the list is read again', async (_end, end, installed) => {
    useSettingsDialogStore.setState({ modelStatus: STATUS as never, inventoryOpen: true });
    await openDialog();
    const ltx = screen.getByTestId('model-inventory').querySelector('[data-model="ltx"]') as HTMLElement;
    fireEvent.click(within(ltx).getByRole('button', { name: 'Get' }));
    await waitFor(() => expect(server.sent('POST', '/api/models/download')).toHaveLength(1));
    for (const percent of [25, 50]) {
      act(() => useUiStore.getState().onModelDownloadProgress('ltx', percent));
      expect(ltx).toHaveTextContent(`Downloading... ${percent}%`);
    }
    const after = STATUS.models.map((m) => (m.key === 'ltx' ? { ...m, installed } : m));
    server.route('GET /api/models/status', { json: { ...STATUS, models: after, downloading: [] } });
    act(() => end('ltx'));
    await waitFor(() => expect(server.sent('GET', '/api/models/status')).toHaveLength(1));
    await waitFor(() => expect(ltx).not.toHaveTextContent('Downloading'));
    if (installed) expect(within(ltx).queryByRole('button', { name: 'Get' })).toBeNull();
    else expect(within(ltx).getByRole('button', { name: 'Get' })).toBeInTheDocument();
    expect((ltx.firstChild as HTMLElement).style.background).toBe(installed ? 'rgb(74, 222, 128)' : 'rgb(248, 113, 113)');
  });

  it('a status read before a download failed, answered after it, leaves the row its Get button', async () => {
    useSettingsDialogStore.setState({ modelStatus: STATUS as never, inventoryOpen: true });
    await openDialog();
    const ltx = screen.getByTestId('model-inventory').querySelector('[data-model="ltx"]') as HTMLElement;
    fireEvent.click(within(ltx).getByRole('button', { name: 'Get' }));
    await waitFor(() => expect(ltx).toHaveTextContent('Downloading'));
    act(() => useUiStore.getState().onModelDownloadFailed('ltx'));
    // the late answer of an earlier read still names the download as running
    act(() => useSettingsDialogStore.setState({ modelStatus: { ...STATUS, downloading: ['ltx'] } as never }));
    await within(ltx).findByRole('button', { name: 'Get' });
    expect(ltx).not.toHaveTextContent('Downloading');
  });
});

describe('acknowledgements', () => {
  it('opens over the settings; one Escape closes it and leaves the settings open', async () => {
    await openDialog();
    fireEvent.click(screen.getByRole('button', { name: 'Acknowledgments & Thanks' }));
    const credits = await screen.findByTestId('acknowledgements');
    expect(within(credits).getAllByRole('link').length).toBe(21 + 1 + 63);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByTestId('acknowledgements')).toBeNull());
    expect(useUiStore.getState().settingsOpen).toBe(true);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(useUiStore.getState().settingsOpen).toBe(false);
  });

  it('opens a credit through the server and does not follow the link', async () => {
    server.route('POST /api/open-external', { json: { ok: true } });
    await openDialog();
    fireEvent.click(screen.getByRole('button', { name: 'Acknowledgments & Thanks' }));
    const link = within(await screen.findByTestId('acknowledgements')).getByRole('link', { name: 'ComfyUI' });
    const followed = fireEvent.click(link);
    expect(followed).toBe(false);
    await waitFor(() => expect(server.sent('POST', '/api/open-external')).toHaveLength(1));
    expect(server.sent('POST', '/api/open-external')[0].body).toEqual({ url: link.getAttribute('href') });
  });

  it('has no support button without a configured address', async () => {
    await openDialog();
    expect(screen.queryByRole('button', { name: /support/i })).toBeNull();
  });
});
