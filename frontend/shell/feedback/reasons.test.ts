// What the user reads for a server's refusal or a job's failure: a refusal's own reason,
// else the wording, then the server's reason.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { jsonResponse, textResponse } from '../../test/fakeServer';
import { checkResponse } from '../api/checkResponse';
import { friendlyError, friendlyJobError } from './friendlyError';

afterEach(() => vi.restoreAllMocks());

async function refusalText(response: Response): Promise<string> {
  const error = await checkResponse(response).then(
    () => null,
    (e: unknown) => e,
  );
  return friendlyError(error, 'Upload');
}

describe('a refusal reads as what to change; other failures keep their wording', () => {
  it.each([
    [
      'a file that is not a picture',
      jsonResponse({ detail: 'notes.png is not a picture the studio reads: PNG, JPEG, GIF or WebP' }, 400),
      'notes.png is not a picture the studio reads: PNG, JPEG, GIF or WebP',
    ],
    [
      'a picture too large',
      jsonResponse({ detail: 'The picture is too large (20000x120); the limit is 16384 pixels a side and 100 megapixels' }, 413),
      'The picture is too large (20000x120); the limit is 16384 pixels a side and 100 megapixels',
    ],
    ['a refused value', jsonResponse({ detail: 'bpm must be between 30 and 300' }, 400), 'bpm must be between 30 and 300'],
    ['a validation list', jsonResponse({ detail: [{ msg: 'field required' }] }, 422), 'field required'],
    // A reason that matches a row of the table is still the refusal's own words.
    [
      'a refusal naming a timeout',
      jsonResponse({ detail: 'timeout must be a number of seconds' }, 400),
      'timeout must be a number of seconds',
    ],
    ['a refused origin', jsonResponse({ detail: 'Unauthorized' }, 401), 'Unauthorized'],
    ['a full queue', jsonResponse({ detail: 'Too many jobs are waiting (100)' }, 429), 'Too many jobs are waiting (100)'],
    [
      'a job awaited by the request failed',
      jsonResponse({ detail: 'CUDA error: out of memory' }, 500),
      'Out of GPU memory — try a smaller resolution or close other apps: CUDA error: out of memory',
    ],
    ['a fault of the server', jsonResponse({ detail: 'Decoder crashed' }, 500), 'Technical error — review logs: Decoder crashed'],
    // Nothing to add: the status alone, or a page the server did not write.
    ['a bare status', jsonResponse({}, 422), 'Invalid input — check your settings'],
    ['a bare refusal', jsonResponse({}, 400), 'Technical error — review logs'],
    ['a proxy page', textResponse('<html>', 502, 'Bad Gateway'), 'Technical error — review logs'],
  ])('%s', async (_name, response, shown) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(await refusalText(response)).toBe(shown);
  });

  it('a network failure reads as before, without a reason', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(friendlyError(new TypeError('Failed to fetch'))).toBe('Backend unreachable — is the server running?');
  });
});

describe('a failed job shows its failure text after the wording', () => {
  it.each([
    ['Decoder stopped at frame 12', 'Technical error — review logs: Decoder stopped at frame 12'],
    ['Model file not found: flux.safetensors', 'Required model not found — check model setup: Model file not found: flux.safetensors'],
    ['  ', 'Technical error — review logs'],
  ])('%s', (failure, shown) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(friendlyJobError(failure, 'Generation')).toBe(shown);
  });
});
