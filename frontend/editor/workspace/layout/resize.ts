// The workspace's three resize strips: the size at the press plus the pointer's travel, in the
// strip's own direction. The store clamps what comes out.
export type ResizeEdge = 'pool' | 'inspector' | 'timeline';

export function resizedSize(edge: ResizeEdge, startSize: number, dx: number, dy: number): number {
  switch (edge) {
    case 'pool':
      return startSize + dx;
    case 'inspector':
      return startSize - dx;
    case 'timeline':
      // Dragging the strip up enlarges the timeline.
      return startSize - dy;
  }
}
