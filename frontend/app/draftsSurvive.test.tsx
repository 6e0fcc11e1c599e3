// A composer's unsent text and options outlive a visit to another mode.
import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { act } from 'react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { RightPanel } from '../shell/layout/RightPanel';
import { useUiStore } from '../shell/stores';
import { installFakeServer } from '../test/fakeServer';
import { composeStudio } from './compose';
import type { StudioMode } from '../shell/api/types';

beforeAll(() => composeStudio());

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  installFakeServer({
    'GET /api/outputs': { json: { outputs: [] } },
    'GET /api/harnoval/voice/speakers': {
      json: { speakers: [{ id: 'Ryan', name: 'Ryan' }], languages: [{ code: 'English', name: 'English' }] },
    },
  });
  useUiStore.setState({ mode: 'image', showLanding: false, panelCollapsed: {}, reusePayload: null });
});

const seedField = () => screen.getByLabelText(/seed/i);

const composers: {
  mode: StudioMode;
  panel: string;
  write(text: string): Promise<void>;
  read(): string;
  choose(): Promise<void>;
  chosen(): string;
  choice: string;
}[] = [
  {
    mode: 'image',
    panel: 'imagine-panel',
    async write(text) {
      const editor = screen.getByLabelText('Prompt');
      editor.textContent = text;
      fireEvent.input(editor);
    },
    read: () => screen.getByLabelText('Prompt').textContent ?? '',
    choose: () => userEvent.type(seedField(), '42'),
    chosen: () => (seedField() as HTMLInputElement).value,
    choice: '42',
  },
  {
    mode: 'video',
    panel: 'animate-panel',
    write: (text) => userEvent.type(screen.getByLabelText('Video prompt'), text),
    read: () => (screen.getByLabelText('Video prompt') as HTMLTextAreaElement).value,
    choose: () => userEvent.type(seedField(), '42'),
    chosen: () => (seedField() as HTMLInputElement).value,
    choice: '42',
  },
  {
    mode: 'harnoval',
    panel: 'sound-panel',
    async write(text) {
      await userEvent.click(screen.getByRole('tab', { name: 'Voice' }));
      await userEvent.type(screen.getByLabelText('Text to speak'), text);
    },
    read: () => (screen.getByLabelText('Text to speak') as HTMLTextAreaElement).value,
    async choose() {
      await screen.findByRole('option', { name: 'English' });
      await userEvent.selectOptions(screen.getByLabelText('Voice language'), 'English');
    },
    chosen: () => (screen.getByLabelText('Voice language') as HTMLSelectElement).value,
    choice: 'English',
  },
];

describe('unsent drafts', () => {
  it.each(composers)('the $mode composer keeps its text and an option through a visit to the gallery', async (c) => {
    act(() => useUiStore.setState({ mode: c.mode }));
    render(<RightPanel />);
    await screen.findByTestId(c.panel);
    await c.write('a lighthouse at dusk');
    await c.choose();

    act(() => useUiStore.setState({ mode: 'gallery' }));
    expect(screen.queryByTestId(c.panel)).toBeNull();
    act(() => useUiStore.setState({ mode: c.mode }));
    await screen.findByTestId(c.panel);

    expect(c.read()).toBe('a lighthouse at dusk');
    expect(c.chosen()).toBe(c.choice);
  });
});
