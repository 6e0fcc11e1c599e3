// One request of a client module as a table row, and the check that it went out as written.
import { expect } from 'vitest';
import { installFakeServer } from './fakeServer';

export interface ClientRow {
  name: string;
  call: () => Promise<unknown>;
  method: string;
  /** Path under /api, with the query when there is one. */
  url: string;
  /** undefined: no body and no content type. */
  body?: unknown;
  answer?: unknown;
  result?: unknown;
}

export async function expectClientRequest(row: ClientRow) {
  // "Nothing" answers are empty bodies: reading them as JSON would reject.
  const reply = row.answer === undefined ? new Response(null, { status: 204 }) : { json: row.answer };
  const server = installFakeServer({}, reply);
  const result = await row.call();
  expect(server.requests).toHaveLength(1);
  const [req] = server.requests;
  expect(req.method).toBe(row.method);
  expect(req.url).toBe(`http://localhost:8000/api${row.url}`);
  expect(req.body).toEqual(row.body);
  expect(req.headers['content-type']).toBe(row.body === undefined ? undefined : 'application/json');
  if (row.result !== undefined) expect(result).toEqual(row.result);
}
