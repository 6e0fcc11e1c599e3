// The character library's server client: one function per route of the character API,
// which lives under the storyboard's base. Ids go into paths URI-encoded, numbers as plain digits.
import { ORBEK_API_BASE } from '../shell/api/config';
import { createHttp } from '../shell/api/http';
import type { Character, GuidedChoices } from './records';

const http = createHttp(ORBEK_API_BASE);

const enc = encodeURIComponent;
const character = (id: string) => `/characters/${enc(id)}`;

/** Guided choices travel only when at least one group is chosen. */
const choices = (guided: GuidedChoices | undefined) => (guided && Object.keys(guided).length ? guided : undefined);

export async function fetchOrbekCharacters(): Promise<Character[]> {
  return (await http.get<{ characters: Character[] }>('/characters')).characters;
}

export const postOrbekCharacter = (
  name: string,
  description: string,
  tags?: string[],
  style?: string,
  handle?: string,
  guidedChoices?: GuidedChoices,
) =>
  http.sendJson<Character>('POST', '/characters', {
    name,
    description,
    tags: tags ?? [],
    style: style ?? 'realistic',
    handle: handle ?? '',
    guided_choices: choices(guidedChoices),
  });

export type CharacterChange = { name: string } | { tags: string[] } | { description: string };

export const putOrbekCharacter = (id: string, change: CharacterChange) => http.sendJson<Character>('PUT', character(id), change);

export const deleteOrbekCharacter = (id: string) => http.send('DELETE', character(id));

export type ReferencePhase = 'all' | 'front' | 'angles';

export function postOrbekGenerateRefs(id: string, phase: ReferencePhase = 'all', anchorType?: string) {
  const query = new URLSearchParams();
  if (phase !== 'all') query.set('phase', phase);
  if (anchorType && anchorType !== 'front') query.set('anchor_type', anchorType);
  const q = query.toString();
  return http.sendJson<Character>('POST', `${character(id)}/generate-refs${q ? `?${q}` : ''}`);
}

export const postOrbekRefRegenerate = (id: string, n: number) =>
  http.sendJson<Character>('POST', `${character(id)}/refs/${Number(n)}/regenerate`);

export const postOrbekRefEdit = (id: string, n: number, instruction: string, seed = 42) =>
  http.sendJson<Character>('POST', `${character(id)}/refs/${Number(n)}/edit`, { instruction, seed });

export async function postOrbekPropagateEdit(
  id: string,
  instruction: string,
  source: number,
  targets: number[],
  seed = 42,
): Promise<Character> {
  const body = { instruction, source_shot: source, target_shots: targets, seed };
  return (await http.sendJson<{ character: Character }>('POST', `${character(id)}/propagate-edit`, body)).character;
}

/** Saves a picture (Base64 without a data-URL prefix) as a new character; `name` is left out when absent. */
export function createCharacterFromImage(image: string, name: string | undefined, shotNumber: number): Promise<unknown> {
  return http.sendJson('POST', '/characters/from-image', { image, name, shot_number: shotNumber });
}

export async function postOrbekRedescribe(id: string, angleType = 'front'): Promise<string> {
  return (await http.sendJson<{ description: string }>('POST', `${character(id)}/redescribe`, { angle_type: angleType })).description;
}

export const postOrbekCharacterFromUpload = (
  image: string,
  name: string,
  angleType: string,
  style: string,
  guidedChoices?: GuidedChoices,
  /** The photo's own file name: the server names it when it refuses the photo. */
  fileName?: string,
) =>
  http.sendJson<{ character_id: string; description: string }>('POST', '/characters/from-upload', {
    image,
    name,
    angle_type: angleType,
    style,
    guided_choices: choices(guidedChoices),
    file_name: fileName || undefined,
  });
