import { describe, it } from 'vitest';
import { expectClientRequest, type ClientRow } from '../test/clientRequests';
import * as client from './charactersClient';

const ID = 'a b/c';
const E = 'a%20b%2Fc';
const ch = { character_id: 'c', name: 'N' };

const rows: ClientRow[] = [
  {
    name: 'characters',
    call: () => client.fetchOrbekCharacters(),
    method: 'GET',
    url: '/orbek/characters',
    answer: { characters: [ch] },
    result: [ch],
  },
  {
    name: 'character defaults, no empty choices',
    call: () => client.postOrbekCharacter('N', 'd', undefined, undefined, undefined, {}),
    method: 'POST',
    url: '/orbek/characters',
    body: { name: 'N', description: 'd', tags: [], style: 'realistic', handle: '' },
    answer: ch,
    result: ch,
  },
  {
    name: 'character with choices',
    call: () => client.postOrbekCharacter('N', 'd', ['t'], 'anime', 'n', { gender: 'Female' }),
    method: 'POST',
    url: '/orbek/characters',
    body: { name: 'N', description: 'd', tags: ['t'], style: 'anime', handle: 'n', guided_choices: { gender: 'Female' } },
    answer: ch,
  },
  {
    name: 'character change',
    call: () => client.putOrbekCharacter(ID, { tags: ['a'] }),
    method: 'PUT',
    url: `/orbek/characters/${E}`,
    body: { tags: ['a'] },
    answer: ch,
    result: ch,
  },
  { name: 'character delete', call: () => client.deleteOrbekCharacter(ID), method: 'DELETE', url: `/orbek/characters/${E}` },
  {
    name: 'refs: all',
    call: () => client.postOrbekGenerateRefs(ID),
    method: 'POST',
    url: `/orbek/characters/${E}/generate-refs`,
    answer: ch,
    result: ch,
  },
  {
    name: 'refs: angles, front anchor',
    call: () => client.postOrbekGenerateRefs(ID, 'angles', 'front'),
    method: 'POST',
    url: `/orbek/characters/${E}/generate-refs?phase=angles`,
    answer: ch,
  },
  {
    name: 'refs: angles, profile anchor',
    call: () => client.postOrbekGenerateRefs(ID, 'angles', 'profile'),
    method: 'POST',
    url: `/orbek/characters/${E}/generate-refs?phase=angles&anchor_type=profile`,
    answer: ch,
  },
  {
    name: 'refs: all, back anchor',
    call: () => client.postOrbekGenerateRefs(ID, 'all', 'back'),
    method: 'POST',
    url: `/orbek/characters/${E}/generate-refs?anchor_type=back`,
    answer: ch,
  },
  {
    name: 'ref regenerate',
    call: () => client.postOrbekRefRegenerate(ID, 2),
    method: 'POST',
    url: `/orbek/characters/${E}/refs/2/regenerate`,
    answer: ch,
  },
  {
    name: 'ref edit',
    call: () => client.postOrbekRefEdit(ID, 2, 'hat'),
    method: 'POST',
    url: `/orbek/characters/${E}/refs/2/edit`,
    body: { instruction: 'hat', seed: 42 },
    answer: ch,
  },
  {
    name: 'propagate answers a wrapped character',
    call: () => client.postOrbekPropagateEdit(ID, 'hat', 1, [2, 3]),
    method: 'POST',
    url: `/orbek/characters/${E}/propagate-edit`,
    body: { instruction: 'hat', source_shot: 1, target_shots: [2, 3], seed: 42 },
    answer: { character: ch },
    result: ch,
  },
  {
    name: 'from image without a name',
    call: () => client.createCharacterFromImage('QUJD', undefined, 2),
    method: 'POST',
    url: '/orbek/characters/from-image',
    body: { image: 'QUJD', shot_number: 2 },
    answer: ch,
  },
  {
    name: 'redescribe',
    call: () => client.postOrbekRedescribe(ID),
    method: 'POST',
    url: `/orbek/characters/${E}/redescribe`,
    body: { angle_type: 'front' },
    answer: { description: 'd' },
    result: 'd',
  },
  {
    name: 'from upload',
    call: () => client.postOrbekCharacterFromUpload('QUJD', 'N', 'back', 'anime', {}, 'mira.png'),
    method: 'POST',
    url: '/orbek/characters/from-upload',
    body: { image: 'QUJD', name: 'N', angle_type: 'back', style: 'anime', file_name: 'mira.png' },
    answer: { character_id: 'c', description: 'd' },
    result: { character_id: 'c', description: 'd' },
  },
];

describe('character client requests', () => {
  it.each(rows)('$name', expectClientRequest);
});
