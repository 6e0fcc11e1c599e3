// The state machine behind each canvas mode.
import type { RetouchTool } from '../model';
import { createClickTool } from './clickTool';
import { createRectSelectTool } from './rectSelectTool';
import { createStrokeTool } from './strokeTool';
import { NO_TOOL, type ToolMachine } from './toolMachine';

export type { ToolEffect, ToolMachine, ToolPointer } from './toolMachine';

export function toolMachineFor(mode: RetouchTool, radius: () => number): ToolMachine {
  switch (mode) {
    case 'edit':
    case 'paint':
    case 'eraser':
      return createStrokeTool(radius);
    case 'select-rect':
      return createRectSelectTool();
    case 'fill':
    case 'select-wand':
    case 'select-smart':
      return createClickTool();
    default:
      return NO_TOOL;
  }
}
