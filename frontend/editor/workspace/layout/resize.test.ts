import { afterEach, describe, expect, it } from 'vitest';
import { createEditorStore } from '../../store/editorStore';
import { resizedSize, type ResizeEdge } from './resize';

let forget: () => void = () => undefined;
afterEach(() => forget());

describe('workspace size clamps', () => {
  // Each row: strip, pointer travel (dx, dy), the size the store keeps.
  it.each([
    ['pool', 40, 0, 300],
    ['pool', 10_000, 0, 500],
    ['pool', -10_000, 0, 160],
    ['inspector', 44, 0, 212],
    ['inspector', -10_000, 0, 500],
    ['inspector', 10_000, 0, 180],
    ['timeline', 0, -20, 357],
    ['timeline', 0, -10_000, 600],
    ['timeline', 0, 10_000, 120],
  ] as const)('%s dragged by (%i, %i) keeps %i', (edge, dx, dy, expected) => {
    const made = createEditorStore();
    forget = made.forget;
    const s = made.store.getState();
    const read = {
      pool: () => made.store.getState().mediaPoolWidth,
      inspector: () => made.store.getState().inspectorWidth,
      timeline: () => made.store.getState().timelineHeight,
    };
    const write = { pool: s.setMediaPoolWidth, inspector: s.setInspectorWidth, timeline: s.setTimelineHeight };
    write[edge as ResizeEdge](resizedSize(edge, read[edge](), dx, dy));
    expect(read[edge]()).toBe(expected);
  });
});
