// What the page and its stream worker say to each other.
export interface StreamRequest {
  url: string;
}
export type StreamReply = { kind: 'opened' } | { kind: 'messages'; data: string[] } | { kind: 'failed' };
