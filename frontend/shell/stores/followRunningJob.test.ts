import { beforeEach, describe, expect, it } from 'vitest';
import type { QueueItem } from '../api/types';
import { followRunningJob } from './followRunningJob';
import { useQueueStore } from './queueStore';
import { useUiStore } from './uiStore';

const job = (id: string, mode: QueueItem['mode'], status: QueueItem['status']) => ({ id, mode, status }) as QueueItem;

const QUEUE = [
  job('old-video', 'video', 'video_loading'),
  job('new-video', 'video', 'video_loading'),
  job('waiting-video', 'video', 'pending'),
  job('done-video', 'video', 'complete'),
  job('image', 'image', 'image_loading'),
];

beforeEach(() => {
  useQueueStore.setState({ items: QUEUE });
  useUiStore.setState({ mode: 'video', canvasItemId: null, selectedOutputFilename: null });
});

describe('the canvas after the queue has loaded', () => {
  it.each([
    ['video', QUEUE, 'new-video'],
    ['image', QUEUE, 'image'],
    ['harnoval', QUEUE, null],
    ['video', QUEUE.filter((i) => i.status !== 'video_loading'), null],
  ] as const)('in %s follows the newest running job of the mode', (mode, items, followed) => {
    useQueueStore.setState({ items: [...items] });
    useUiStore.setState({ mode });
    followRunningJob();
    expect(useUiStore.getState().canvasItemId).toBe(followed);
  });

  it.each([
    ['a followed job', { canvasItemId: 'done-video' }],
    ['a chosen output', { selectedOutputFilename: 'img_a.png' }],
  ])('keeps %s', (_, shown) => {
    useUiStore.setState(shown);
    followRunningJob();
    expect(useUiStore.getState()).toMatchObject(shown);
  });
});
