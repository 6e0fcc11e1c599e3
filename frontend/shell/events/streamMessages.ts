// What the page and its stream worker say to each other.
export interface StreamRequest {
  url: string;
}
export type StreamReply =
  | { kind: 'opened' }
  | { kind: 'messages'; data: string[] }
  | { kind: 'failed' }
  /** The worker has no event source of its own: the page opens the stream itself. */
  | { kind: 'unsupported' };
