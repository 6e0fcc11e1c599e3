// Fill, magic wand and smart selection act once, where the pointer goes down.
import type { ToolMachine } from './toolMachine';

export function createClickTool(): ToolMachine {
  return {
    down: (p) => [{ kind: 'click', at: { x: Math.round(p.x), y: Math.round(p.y) }, modifiers: { shiftKey: p.shiftKey, altKey: p.altKey } }],
    move: () => [],
    up: () => [],
    leave: () => [],
  };
}
