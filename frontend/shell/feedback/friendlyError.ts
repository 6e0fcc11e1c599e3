// User wording for error texts. Patterns match whole words (and whole numbers), so that
// "zoom" does not read as out of memory and "14290" does not read as status 429. An
// underscore separates words, as in the server's "validation_error".

const W = '(?<![\\p{L}\\p{N}])';
const E = '(?![\\p{L}\\p{N}])';

/** Alternatives that must stand as whole words; ".*" may join words within one line. */
const words = (alternatives: string) => new RegExp(`${W}(?:${alternatives})${E}`, 'iu');
/** Status numbers that must not be part of a longer number such as 1.429 or 4290. */
const numbers = (alternatives: string) => new RegExp(`(?<![\\p{N}.,])(?:${alternatives})(?![\\p{N}]|[.,]\\p{N})`, 'u');

export interface ErrorWording {
  patterns: RegExp[];
  text: string;
}

export const ERROR_WORDINGS: readonly ErrorWording[] = [
  {
    patterns: [words('out of memory|oom|vram'), words(`cuda${E}.*${W}alloc\\p{L}*`)],
    text: 'Out of GPU memory — try a smaller resolution or close other apps',
  },
  {
    patterns: [words(`model\\p{L}*${E}.*${W}not found`), words('no such file|file ?not ?found ?error')],
    text: 'Required model not found — check model setup',
  },
  {
    // The last three are how web views word a fetch that never reached the server.
    patterns: [words('connection refused|econnrefused|fetch failed|failed to fetch|load failed|networkerror')],
    text: 'Backend unreachable — is the server running?',
  },
  {
    patterns: [words('time ?out|timed out|deadline exceeded')],
    text: 'Operation timed out — try again',
  },
  {
    patterns: [words(`validation|invalid${E}.*${W}param\\p{L}*|bad request`), numbers('422')],
    text: 'Invalid input — check your settings',
  },
  {
    patterns: [words('unauthorized'), numbers('403|401')],
    text: 'Access denied',
  },
  {
    patterns: [words('rate limit\\p{L}*|too many'), numbers('429')],
    text: 'Too many requests — wait a moment',
  },
  {
    patterns: [words(`disk${E}.*${W}space|no space left`)],
    text: 'Disk space low — free up storage',
  },
];

export const FALLBACK_WORDING = 'Technical error — review logs';

/** "TimeoutError" → "Timeout Error", so names of exception classes read as words too. */
const splitCamelCase = (text: string) => text.replace(/(\p{Ll})(\p{Lu})/gu, '$1 $2');
/** "timeout_error" → "timeout error": snake-case codes read as words too. */
const splitSnakeCase = (text: string) => text.replace(/_+/g, ' ');

export function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (error && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  return String(error);
}

export function wordingFor(message: string): string {
  const spaced = splitSnakeCase(message);
  const forms = [spaced, splitCamelCase(spaced)];
  const row = ERROR_WORDINGS.find(({ patterns }) => patterns.some((pattern) => forms.some((form) => pattern.test(form))));
  return row ? row.text : FALLBACK_WORDING;
}

/**
 * An error whose text is the server's own reason, written for a person: a refusal's
 * "detail" (with the answer's status) or a job's failure text (without one).
 */
export class ServerReason extends Error {
  override name = 'ServerReason';

  constructor(
    reason: string,
    /** The HTTP status of the answer that carried the reason, when one did. */
    readonly status?: number,
  ) {
    super(reason);
  }
}

/** The page's own refusal of something the user gave, worded for them as the server words its refusals. */
export class PageRefusal extends Error {
  override name = 'PageRefusal';
}

/** A 4xx answer refused what the user sent, for a reason they can act on. */
const isRefusal = (error: ServerReason) => error.status !== undefined && error.status >= 400 && error.status < 500;

/**
 * What the user reads. A refusal with its reason reads as that reason alone: it says what
 * to change. Any other failure reads as its wording, followed by the server's reason when
 * it carries one (a job's failure text, a fault of the server's).
 */
export function shownText(error: unknown): string {
  const message = errorMessage(error);
  if (error instanceof PageRefusal) return message;
  const reason = error instanceof ServerReason ? message.trim() : '';
  if (reason && isRefusal(error as ServerReason)) return reason;
  const wording = wordingFor(message);
  return reason && reason !== wording ? `${wording}: ${reason}` : wording;
}

/** Logs the error with its context to the developer console and returns the text the user reads. */
export function friendlyError(error: unknown, context?: string): string {
  console.error(context ? `[${context}]` : '[Error]', error);
  return shownText(error);
}

/** A job's failure as the user reads it: the wording and the job's own text. */
export function friendlyJobError(failure: string, context: string): string {
  return friendlyError(new ServerReason(failure), context);
}
