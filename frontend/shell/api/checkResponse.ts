// The error rule shared by every client module of the page.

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
 * not JSON counts as {detail: <status text>}.
 */
export async function checkResponse(res: Response): Promise<Response> {
  if (res.ok) return res;
  let body: unknown;
  try {
    body = JSON.parse(await res.text());
  } catch {
    body = { detail: res.statusText };
  }
  const record = body && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  const text =
    detailText(record.detail) ??
    (typeof record.message === 'string' && record.message ? record.message : undefined) ??
    `Request failed (${res.status})`;
  throw new Error(text);
}
