import { describe, expect, it } from 'vitest';
import { SERVER_ORIGIN } from '../../shell/api/config';
import { characterChips, infoPrompt } from './info';

const characters = [
  {
    character_id: 'c1',
    name: 'Mara',
    references: [
      { type: 'front', url: '/api/orbek/c1/front.png' },
      { type: 'closeup', url: '/api/orbek/c1/close.png' },
    ],
  },
  {
    character_id: 'c2',
    name: 'Ode',
    references: [
      { type: 'back', url: '/b.png' },
      { type: 'front', url: '/api/orbek/c2/front.png' },
    ],
  },
  { character_id: 'c3', name: 'Nib', references: [] },
];

describe('info panel values', () => {
  it("shows known characters in the item's order and skips unknown ids", () => {
    expect(characterChips(characters, ['c2', 'nobody', 'c1', 'c3'])).toEqual([
      { id: 'c2', name: 'Ode', thumbnailUrl: `${SERVER_ORIGIN}/api/orbek/c2/front.png` },
      { id: 'c1', name: 'Mara', thumbnailUrl: `${SERVER_ORIGIN}/api/orbek/c1/close.png` },
      { id: 'c3', name: 'Nib', thumbnailUrl: null },
    ]);
    expect(characterChips(characters, undefined)).toEqual([]);
  });

  it.each([
    [{ mode: 'velunt', prompt: 'p' }, ''],
    [{ mode: 'video', prompt: 'p', video_prompt: '' }, 'p'],
    [{ mode: 'video', prompt: 'p', video_prompt: 'move' }, 'move'],
    [{ mode: 'image' }, ''],
  ])('%j shows prompt %j', (item, text) => expect(infoPrompt(item)).toBe(text));
});
