// The error rule shared by every client module of the page.
import { ServerReason } from '../feedback/friendlyError';

/** Turns a non-string `detail` (for example a list of validation errors) into readable text. */
function detailText(detail: unknown): string | undefined {
  if (typeof detail === 'string') return detail || undefined;
  if (detail == null) return undefined;
  if (Array.isArray(detail)) {
    const parts = detail.map((entry) =>
      entry && typeof entry === 'object' && typeof (entry as { msg?: unknown }).msg === 'string'
        ? (entry as { msg: string }).msg
        : typeof entry === 'string'
          ? entry
          : JSON.stringify(entry),
    );
    return parts.join('; ') || undefined;
  }
  if (typeof detail === 'object') return JSON.stringify(detail);
  return String(detail);
}

/**
 * Passes a 2xx answer through untouched; otherwise throws an Error whose text is the JSON
 * body's "detail", else its "message", else "Request failed (<status>)". A body that is
 * not JSON counts as {detail: <status text>}. The server's reason comes as a ServerReason.
 */
export async function checkResponse(res: Response): Promise<Response> {
  if (res.ok) return res;
  let record: Record<string, unknown>;
  try {
    const body: unknown = JSON.parse(await res.text());
    record = body && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  } catch {
    throw new Error(res.statusText || `Request failed (${res.status})`);
  }
  const reason = detailText(record.detail) ?? (typeof record.message === 'string' && record.message ? record.message : undefined);
  // The server's own words (a refusal's reason, a job's failure) are for the user to read.
  if (reason !== undefined) throw new ServerReason(reason, res.status);
  throw new Error(`Request failed (${res.status})`);
}
