// The storyboard's own server client. Only the character list is here so far;
// the rest of the storyboard API joins this module.
import { ORBEK_API_BASE } from '../shell/api/config';
import { createHttp } from '../shell/api/http';
import type { Character } from './storyboardRecords';

const http = createHttp(ORBEK_API_BASE);

export async function fetchOrbekCharacters(): Promise<Character[]> {
  return (await http.get<{ characters: Character[] }>('/characters')).characters;
}

/** Saves a picture (Base64 without a data-URL prefix) as a new character; `name` is left out when absent. */
export function createCharacterFromImage(image: string, name: string | undefined, shotNumber: number): Promise<unknown> {
  return http.sendJson('POST', '/characters/from-image', { image, name, shot_number: shotNumber });
}
