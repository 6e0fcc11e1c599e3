// Answers the page's requests from a table keyed by "METHOD /path" and reads the JSON
// bodies back, on top of the shared recording fetch.
import { installRecordingFetch, jsonResponse, type RecordedRequest } from '../../test/recordingFetch';

type Reply = { status?: number; json?: unknown };
export type Answer = Reply | ((req: SentRequest) => Reply | Promise<Reply>);

export interface SentRequest {
  method: string;
  path: string;
  body: unknown;
  form?: FormData;
}

function sentOf(r: RecordedRequest): SentRequest {
  const url = new URL(r.url);
  return {
    method: r.method.toUpperCase(),
    path: url.pathname,
    body: typeof r.body === 'string' ? JSON.parse(r.body) : undefined,
    form: r.body instanceof FormData ? r.body : undefined,
  };
}

export function recordingFetch(routes: Record<string, Answer>) {
  const { requests } = installRecordingFetch(async (r) => {
    const sent = sentOf(r);
    const found = routes[`${sent.method} ${sent.path}`];
    const answer = typeof found === 'function' ? await found(sent) : found ?? { status: 404, json: { detail: 'Not found' } };
    return jsonResponse(answer.json ?? {}, answer.status ?? 200, answer.status && answer.status >= 400 ? 'Error' : 'OK');
  });
  const all = () => requests.map(sentOf);
  return {
    all,
    sent: (method: string, path: string) => all().filter((r) => r.method === method && r.path === path),
  };
}
