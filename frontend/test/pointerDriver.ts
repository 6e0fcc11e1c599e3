// Drives a canvas tool's state machine the way a user's pointer would: press, drag along
// a path, release or leave; collects every effect the tool asks for.
import type { ToolEffect, ToolMachine, ToolPointer } from '../retouch/tools';

type At = [number, number];

export function drivePointer(tool: ToolMachine) {
  const effects: ToolEffect[] = [];
  const pointer = ([x, y]: At, mods: Partial<ToolPointer> = {}): ToolPointer => ({ x, y, shiftKey: false, altKey: false, ...mods });
  const driver = {
    effects,
    press(at: At, mods?: Partial<ToolPointer>) {
      effects.push(...tool.down(pointer(at, mods)));
      return driver;
    },
    moveTo(...path: At[]) {
      for (const at of path) effects.push(...tool.move(pointer(at)));
      return driver;
    },
    release() {
      effects.push(...tool.up());
      return driver;
    },
    leave() {
      effects.push(...tool.leave());
      return driver;
    },
    kinds: () => effects.map((e) => e.kind),
    stamps: () => effects.flatMap((e) => (e.kind === 'stamp' ? e.at : [])),
  };
  return driver;
}
