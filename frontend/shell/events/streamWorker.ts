// The page's event stream, read off the main thread: the stream's pieces come in this
// worker's tasks, and the page gets the messages a run at a time.
import { readPacedStream } from './pacedReader';
import type { StreamReply, StreamRequest } from './streamMessages';

interface StreamScope {
  onmessage: ((event: MessageEvent<StreamRequest>) => void) | null;
  postMessage(reply: StreamReply): void;
}
const scope = self as unknown as StreamScope;

let stop: (() => void) | null = null;

scope.onmessage = ({ data }) => {
  stop?.();
  stop = readPacedStream(data.url, {
    opened: () => scope.postMessage({ kind: 'opened' }),
    messages: (messages) => scope.postMessage({ kind: 'messages', data: messages }),
    failed: () => scope.postMessage({ kind: 'failed' }),
  });
};
