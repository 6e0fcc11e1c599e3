// The page's event stream, held off the main thread: the browser's event source delivers
// each message in a task of this worker's, and the page gets them a run at a time.
import { createMessageRuns } from './messageRuns';
import type { StreamReply, StreamRequest } from './streamMessages';

interface StreamScope {
  onmessage: ((event: MessageEvent<StreamRequest>) => void) | null;
  postMessage(reply: StreamReply): void;
}
const scope = self as unknown as StreamScope;

scope.onmessage = ({ data }) => {
  if (typeof EventSource === 'undefined') {
    scope.postMessage({ kind: 'unsupported' });
    return;
  }
  const runs = createMessageRuns((messages) => scope.postMessage({ kind: 'messages', data: messages }));
  const source = new EventSource(data.url);
  source.onopen = () => scope.postMessage({ kind: 'opened' });
  source.onmessage = (event) => runs.add(String(event.data));
  // The page reconnects with its own back-off: the source's own retry is cut here.
  source.onerror = () => {
    runs.flush();
    runs.stop();
    source.close();
    scope.postMessage({ kind: 'failed' });
  };
};
