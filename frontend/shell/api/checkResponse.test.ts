import { describe, expect, it } from 'vitest';
import { jsonResponse, textResponse } from '../../test/fakeServer';
import { ServerReason } from '../feedback/friendlyError';
import { checkResponse } from './checkResponse';

describe('checkResponse', () => {
  it.each([
    ['detail text', jsonResponse({ detail: 'Prompt is empty' }, 400), 'Prompt is empty'],
    ['message when no detail', jsonResponse({ message: 'Busy' }, 503), 'Busy'],
    ['detail wins over message', jsonResponse({ detail: 'A', message: 'B' }, 500), 'A'],
    ['empty JSON object', jsonResponse({}, 500), 'Request failed (500)'],
    ['JSON that is not an object', jsonResponse(['x'], 404), 'Request failed (404)'],
    ['non-JSON body gives the status text', textResponse('<html>', 502, 'Bad Gateway'), 'Bad Gateway'],
    ['non-JSON body without status text', textResponse('<html>', 502, ''), 'Request failed (502)'],
    [
      'validation list reads as its messages',
      jsonResponse({ detail: [{ msg: 'field required' }, { msg: 'too long' }] }, 422),
      'field required; too long',
    ],
    ['object detail is not "[object Object]"', jsonResponse({ detail: { code: 7 } }, 400), '{"code":7}'],
  ])('%s', async (_name, response, text) => {
    const error = await checkResponse(response).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe(text);
  });

  it.each([
    ['a detail', jsonResponse({ detail: 'Prompt is empty' }, 400), true],
    ['a message', jsonResponse({ message: 'Busy' }, 503), true],
    ['no reason given', jsonResponse({}, 500), false],
    ['a page the server did not write', textResponse('<html>', 502, 'Bad Gateway'), false],
  ])("the server's reason is marked for the user: %s", async (_name, response, reason) => {
    const error = await checkResponse(response).catch((e: unknown) => e);
    expect(error instanceof ServerReason).toBe(reason);
  });

  it('passes a 2xx answer through with its body unread', async () => {
    const response = jsonResponse({ items: [1] }, 201);
    const passed = await checkResponse(response);
    expect(passed).toBe(response);
    expect(await passed.json()).toEqual({ items: [1] });
  });
});
