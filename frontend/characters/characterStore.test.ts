import { describe, expect, it, vi } from 'vitest';
import { updateCharacterRef } from '../shell/events/characterRefs';
import { createCharacterStore, useCharacterStore } from './characterStore';
import type { Character } from './records';

const mira: Character = {
  character_id: 'c1',
  name: 'Mira',
  description: '',
  tags: [],
  style: 'realistic',
  handle: 'mira',
  references: [{ type: 'front', url: '/api/outputs/f.png', shot_number: 1 }],
};

describe('character library store', () => {
  it('loadCharacters replaces the list; a failure keeps it and sets the error', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const fetchOrbekCharacters = vi.fn(async () => [mira]);
    const store = createCharacterStore({ fetchOrbekCharacters });
    await store.getState().loadCharacters();
    expect(store.getState().characters).toEqual([mira]);
    fetchOrbekCharacters.mockRejectedValueOnce(new Error('connection refused'));
    await store.getState().loadCharacters();
    expect(store.getState().characters).toEqual([mira]);
    expect(store.getState().error).toBe('Backend unreachable — is the server running?');
  });

  it('a reference of a known type replaces that one; a new type is appended', () => {
    const store = createCharacterStore({ fetchOrbekCharacters: vi.fn() });
    store.setState({ characters: [mira, { ...mira, character_id: 'c2' }] });
    store.getState()._updateCharacterRef('c1', { type: 'front', url: '/api/outputs/f2.png', shot_number: 1 });
    store.getState()._updateCharacterRef('c1', { type: 'closeup', url: '/api/outputs/c.png', shot_number: 4 });
    const [c1, c2] = store.getState().characters;
    expect(c1.references.map((r) => r.url)).toEqual(['/api/outputs/f2.png', '/api/outputs/c.png']);
    expect(c2.references).toEqual(mira.references);
  });
});

it('a "character_ref_added" event reaches the page-wide library', () => {
  useCharacterStore.setState({ characters: [mira] });
  updateCharacterRef('c1', { type: 'closeup', url: '/api/outputs/c.png', shot_number: 4 });
  expect(useCharacterStore.getState().characters[0].references.map((r) => r.type)).toEqual(['front', 'closeup']);
});
