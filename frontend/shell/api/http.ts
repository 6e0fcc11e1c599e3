// Request helpers shared by the page's client modules (core, storyboard, editor).
import { checkResponse } from './checkResponse';
import { CLIENT_HEADERS } from './config';

const JSON_HEADERS = { ...CLIENT_HEADERS, 'Content-Type': 'application/json' };

export interface HttpBase {
  get<T>(path: string): Promise<T>;
  /** A request whose answer only passes the error rule. */
  send(method: 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE', path: string, body?: unknown): Promise<void>;
  sendJson<T>(method: 'POST' | 'PUT' | 'PATCH' | 'DELETE', path: string, body?: unknown): Promise<T>;
  upload<T>(path: string, fields: Record<string, Blob | string>): Promise<T>;
  /** Model unloads: POST "{}" with the JSON header, not waited for, failures ignored. */
  fireAndForget(path: string): void;
}

function init(method: string, body: unknown): RequestInit {
  if (method === 'GET' || method === 'DELETE' || body === undefined) return { method, headers: CLIENT_HEADERS };
  return { method, headers: JSON_HEADERS, body: JSON.stringify(body) };
}

export function createHttp(base: string): HttpBase {
  const call = async (path: string, request: RequestInit) => checkResponse(await fetch(base + path, request));
  return {
    async get<T>(path: string) {
      return (await (await call(path, { method: 'GET', headers: CLIENT_HEADERS })).json()) as T;
    },
    async send(method, path, body) {
      await call(path, init(method, body));
    },
    async sendJson<T>(method: string, path: string, body?: unknown) {
      return (await (await call(path, init(method, body))).json()) as T;
    },
    async upload<T>(path: string, fields: Record<string, Blob | string>) {
      const form = new FormData();
      for (const [name, value] of Object.entries(fields)) form.append(name, value);
      // No Content-Type: the browser writes the multipart boundary itself.
      return (await (await call(path, { method: 'POST', headers: CLIENT_HEADERS, body: form })).json()) as T;
    },
    fireAndForget(path) {
      void call(path, { method: 'POST', headers: JSON_HEADERS, body: '{}' }).catch(() => undefined);
    },
  };
}
