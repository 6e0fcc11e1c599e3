// The generation server as unit tests see it: fetch answers from a table of routes keyed
// "METHOD /path" (the path without its query), and every request is recorded with its
// JSON body read back. Unrouted requests go to the fallback, a 404 unless a test gives one.
import { vi } from 'vitest';

export interface SentRequest {
  url: string;
  method: string;
  /** The address's path, without the query. */
  path: string;
  query: URLSearchParams;
  headers: Record<string, string>;
  /** The parsed JSON body; undefined for no body or a form. */
  body: unknown;
  form?: FormData;
  /** Asked to outlive the page. */
  keepalive: boolean;
}

/** A ready Response, or the parts of a JSON one. */
export type Reply = Response | { status?: number; statusText?: string; json?: unknown };
export type Answer = Reply | ((request: SentRequest) => Reply | Promise<Reply>);

export function jsonResponse(body: unknown, status = 200, statusText = ''): Response {
  return new Response(JSON.stringify(body), { status, statusText, headers: { 'Content-Type': 'application/json' } });
}

export function textResponse(text: string, status: number, statusText: string): Response {
  return new Response(text, { status, statusText });
}

const NOT_FOUND: Answer = { status: 404, json: { detail: 'Not found' } };

function toResponse(reply: Reply): Response {
  if (reply instanceof Response) return reply;
  const status = reply.status ?? 200;
  return jsonResponse(reply.json ?? {}, status, reply.statusText ?? (status >= 400 ? 'Error' : 'OK'));
}

function record(input: RequestInfo | URL, init: RequestInit): SentRequest {
  const headers: Record<string, string> = {};
  new Headers(init.headers).forEach((value, key) => {
    headers[key] = value;
  });
  const url = new URL(String(input));
  const raw = init.body;
  return {
    url: String(input),
    method: (init.method ?? 'GET').toUpperCase(),
    path: url.pathname,
    query: url.searchParams,
    headers,
    body: typeof raw === 'string' ? JSON.parse(raw) : undefined,
    form: raw instanceof FormData ? raw : undefined,
    keepalive: init.keepalive === true,
  };
}

export function installFakeServer(routes: Record<string, Answer> = {}, fallback: Answer = NOT_FOUND) {
  const table = new Map(Object.entries(routes));
  const requests: SentRequest[] = [];
  const fetch = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const request = record(input, init);
    requests.push(request);
    const answer = table.get(`${request.method} ${request.path}`) ?? fallback;
    return toResponse(typeof answer === 'function' ? await answer(request) : answer);
  });
  vi.stubGlobal('fetch', fetch);
  return {
    requests,
    fetch,
    all: () => [...requests],
    sent: (method: string, path: string) => requests.filter((r) => r.method === method && r.path === path),
    /** Adds or replaces one route while the test runs. */
    route: (key: string, answer: Answer) => void table.set(key, answer),
  };
}

export type FakeServer = ReturnType<typeof installFakeServer>;
