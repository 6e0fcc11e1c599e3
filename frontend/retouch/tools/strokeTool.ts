// Mask brush, paint brush and eraser: stamps along the pointer's path, spaced at most half
// the radius apart, so a fast stroke leaves no gaps; one end per stroke.
import { strokeStamps, type Point } from '../model';
import type { ToolMachine } from './toolMachine';

export function createStrokeTool(radius: () => number): ToolMachine {
  let last: Point | null = null;
  const end = () => {
    if (!last) return [];
    last = null;
    return [{ kind: 'strokeEnd' } as const];
  };
  return {
    down(p) {
      last = { x: p.x, y: p.y };
      return [{ kind: 'stamp', at: [last] }];
    },
    move(p) {
      if (!last) return [];
      const at = strokeStamps(last, p, radius());
      last = { x: p.x, y: p.y };
      return at.length ? [{ kind: 'stamp', at }] : [];
    },
    up: end,
    leave: end,
  };
}
