// A fetch stand-in that records every request and answers from a route table.
import { vi } from 'vitest';

export interface RecordedRequest {
  method: string;
  url: string;
  path: string;
  body: unknown;
  form?: FormData;
}

export type Answer = { status?: number; json?: unknown; text?: string } | ((req: RecordedRequest) => Answer);

export function recordingFetch(routes: Record<string, Answer>) {
  const requests: RecordedRequest[] = [];
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const url = String(input);
    const method = (init.method ?? 'GET').toUpperCase();
    const path = new URL(url).pathname + new URL(url).search;
    const isForm = typeof FormData !== 'undefined' && init.body instanceof FormData;
    const body = typeof init.body === 'string' ? JSON.parse(init.body) : undefined;
    const req: RecordedRequest = { method, url, path, body, form: isForm ? (init.body as FormData) : undefined };
    requests.push(req);
    let answer = routes[`${method} ${new URL(url).pathname}`] ?? { status: 404, json: { detail: 'Not found' } };
    while (typeof answer === 'function') answer = answer(req);
    const status = answer.status ?? 200;
    const text = answer.text ?? JSON.stringify(answer.json ?? {});
    return new Response(text, { status, statusText: status === 200 ? 'OK' : 'Error', headers: { 'Content-Type': 'application/json' } });
  });
  vi.stubGlobal('fetch', fetchMock);
  return { requests, fetchMock, sent: (method: string, pathname: string) => requests.filter((r) => r.method === method && new URL(r.url).pathname === pathname) };
}
