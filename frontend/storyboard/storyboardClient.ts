// The storyboard's own server client. Only the character list is here so far;
// the rest of the storyboard API joins this module.
import { ORBEK_API_BASE } from '../shell/api/config';
import { createHttp } from '../shell/api/http';
import type { Character } from './storyboardRecords';

const http = createHttp(ORBEK_API_BASE);

export async function fetchOrbekCharacters(): Promise<Character[]> {
  return (await http.get<{ characters: Character[] }>('/characters')).characters;
}
