// A fetch stand-in that records each request and answers from a queue of canned replies.
import { vi } from 'vitest';

export interface RecordedRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: BodyInit | null | undefined;
}

export function jsonResponse(body: unknown, status = 200, statusText = ''): Response {
  return new Response(JSON.stringify(body), { status, statusText, headers: { 'Content-Type': 'application/json' } });
}

export function textResponse(text: string, status: number, statusText: string): Response {
  return new Response(text, { status, statusText });
}

export function installRecordingFetch(reply: (request: RecordedRequest) => Response | Promise<Response> = () => jsonResponse({})) {
  const requests: RecordedRequest[] = [];
  const fake = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const headers: Record<string, string> = {};
    new Headers(init.headers).forEach((value, key) => {
      headers[key] = value;
    });
    const request = { url: String(input), method: init.method ?? 'GET', headers, body: init.body };
    requests.push(request);
    return reply(request);
  });
  vi.stubGlobal('fetch', fake);
  return { requests, fake };
}
