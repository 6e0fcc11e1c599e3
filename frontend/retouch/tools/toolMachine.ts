// What a canvas tool sees of the pointer (natural pixels of the picture) and what it asks
// the canvas to do. Each tool is a small state machine; the canvas only carries effects out.
import type { Modifiers, Point, RectSelection } from '../model';

export interface ToolPointer extends Point, Modifiers {}

export type ToolEffect =
  | { kind: 'stamp'; at: Point[] }
  | { kind: 'strokeEnd' }
  | { kind: 'marquee'; from: Point; to: Point }
  | { kind: 'select'; selection: RectSelection }
  | { kind: 'click'; at: Point; modifiers: Modifiers };

export interface ToolMachine {
  down(p: ToolPointer): ToolEffect[];
  move(p: ToolPointer): ToolEffect[];
  up(): ToolEffect[];
  /** The pointer left the canvas. */
  leave(): ToolEffect[];
}

export const NO_TOOL: ToolMachine = { down: () => [], move: () => [], up: () => [], leave: () => [] };
