import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, expect, it, vi } from 'vitest';
import { installFakeServer, type FakeServer } from '../../test/fakeServer';
import { CharacterLibrary } from './CharacterLibrary';
import { pngFile } from '../../test/pictureFiles';

let server: FakeServer;
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  server = installFakeServer({ 'GET /api/orbek/characters': { json: { characters: [] } } }, { json: {} });
});

it('a photo that is no picture is refused as it is chosen, in the words of the refusal, and the form stays as filled', async () => {
  const reason = 'notes.png is not a picture the studio reads: PNG, JPEG, GIF or WebP';
  const user = userEvent.setup();
  render(<CharacterLibrary />);
  await user.click(screen.getByRole('button', { name: '+ New Character' }));
  await user.type(screen.getByLabelText('Name'), 'Mira');
  await user.upload(screen.getByLabelText('Photo'), new File(['not a picture'], 'notes.png', { type: 'image/png' }));
  expect(await screen.findByRole('alert')).toHaveTextContent(new RegExp(`^${reason}`));
  expect(screen.queryByRole('img', { name: 'Photo' })).toBeNull();
  expect(screen.queryByText('Which angle is this photo?')).toBeNull();
  expect(screen.getByLabelText('Name')).toHaveValue('Mira');
  expect(server.sent('POST', '/api/orbek/characters/from-upload')).toHaveLength(0);
});

it("a refused photo upload says why in the server's words and keeps the form as it was filled", async () => {
  const reason = 'mira.png is too large: the limit is 16384 pixels a side';
  server.route('POST /api/orbek/characters/from-upload', { status: 400, json: { detail: reason } });
  const user = userEvent.setup();
  render(<CharacterLibrary />);
  await user.click(screen.getByRole('button', { name: '+ New Character' }));
  await user.type(screen.getByLabelText('Name'), 'Mira');
  await user.upload(screen.getByLabelText('Photo'), pngFile('mira.png'));
  await screen.findByText('Which angle is this photo?');
  await user.click(screen.getByRole('button', { name: 'Back' }));
  await user.click(screen.getByRole('button', { name: 'Create from Photo' }));
  expect(await screen.findByRole('alert')).toHaveTextContent(new RegExp(`^${reason}`));
  const sent = server.sent('POST', '/api/orbek/characters/from-upload');
  expect(sent).toHaveLength(1);
  // The server names the user's own file in its refusal.
  expect(sent[0].body).toMatchObject({ file_name: 'mira.png' });
  expect(screen.getByLabelText('Name')).toHaveValue('Mira');
  expect(screen.getByRole('button', { name: 'Create from Photo' })).toBeEnabled();
});

it('Enter in the propagate panel sends the edit', async () => {
  const mira = {
    character_id: 'm',
    name: 'Mira',
    description: '',
    tags: [],
    style: 'realistic',
    handle: 'mira',
    references: [
      { type: 'front', url: '/f.png', shot_number: 1 },
      { type: 'back', url: '/b.png', shot_number: 2 },
    ],
  };
  server.route('GET /api/orbek/characters', { json: { characters: [mira] } });
  server.route('POST /api/orbek/characters/m/propagate-edit', { json: { character: mira } });
  const user = userEvent.setup();
  render(<CharacterLibrary />);
  await user.click((await screen.findAllByTitle('Propagate edit to other angles'))[0]);
  await user.type(screen.getByPlaceholderText('Describe the change to propagate...'), 'a red hat{Enter}');
  await vi.waitFor(() => expect(server.sent('POST', '/api/orbek/characters/m/propagate-edit')).toHaveLength(1));
  expect(server.sent('POST', '/api/orbek/characters/m/propagate-edit')[0].body).toMatchObject({
    instruction: 'a red hat',
    target_shots: [2],
  });
});
