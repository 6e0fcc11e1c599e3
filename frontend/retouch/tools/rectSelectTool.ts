// Rectangle selection: a drag shows the marquee; a drag of more than 2 pixels each way
// becomes the selection, a smaller one keeps the selection there was. Leaving the canvas
// does not end the drag.
import { rectFromDrag, type Point } from '../model';
import type { ToolEffect, ToolMachine } from './toolMachine';

export function createRectSelectTool(): ToolMachine {
  let drag: { from: Point; to: Point } | null = null;
  return {
    down(p) {
      drag = { from: { x: p.x, y: p.y }, to: { x: p.x, y: p.y } };
      return [{ kind: 'marquee', ...drag }];
    },
    move(p) {
      if (!drag) return [];
      drag.to = { x: p.x, y: p.y };
      return [{ kind: 'marquee', ...drag }];
    },
    up() {
      if (!drag) return [];
      const selection = rectFromDrag(drag.from, drag.to);
      drag = null;
      const out: ToolEffect[] = [{ kind: 'marquee', from: { x: 0, y: 0 }, to: { x: 0, y: 0 } }];
      if (selection) out.push({ kind: 'select', selection });
      return out;
    },
    leave: () => [],
  };
}
