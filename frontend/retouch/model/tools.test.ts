// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { canvasCursor, chooseTool, RETOUCH_TOOL_GROUPS, RETOUCH_TOOLS } from './tools';

describe('choosing a tool', () => {
  it.each([
    ['adjust', 'paint', 'edit'],
    ['adjust', 'crop', 'crop'],
    ['resize', 'reframe', 'reframe'],
    ['face-swap', 'select-wand', 'edit'],
    ['select-wand', 'crop', 'select-wand'],
    ['edit', 'reframe', 'edit'],
  ] as const)('%s while the canvas is in %s leaves the canvas in %s', (tool, mode, next) => {
    expect(chooseTool(tool, mode)).toEqual({ activeTool: tool, toolMode: next });
  });

  it('the tool bar shows every tool once, in the tools order', () => {
    expect(RETOUCH_TOOL_GROUPS.flatMap((g) => g.tools)).toEqual([...RETOUCH_TOOLS]);
  });
});

describe('canvas pointer', () => {
  it.each([
    ['edit', true, 'none'],
    ['eraser', false, 'crosshair'],
    ['select-smart', true, 'crosshair'],
    ['fill', false, 'crosshair'],
    ['crop', true, 'default'],
    ['reframe', false, 'default'],
  ] as const)('in %s (hovering %s) is %s', (mode, hovering, cursor) => {
    expect(canvasCursor(mode, hovering)).toBe(cursor);
  });
});
