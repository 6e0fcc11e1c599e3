// The sixteen retouch tools and the rule that chooses one.

export const RETOUCH_TOOLS = [
  'edit',
  'paint',
  'eraser',
  'fill',
  'select-rect',
  'select-wand',
  'select-smart',
  'crop',
  'reframe',
  'pan',
  'zoom-out',
  'resize',
  'face-swap',
  'remove-bg',
  'adjust',
  'restyle',
] as const;

export type RetouchTool = (typeof RETOUCH_TOOLS)[number];

export const RETOUCH_TOOL_TITLES: Record<RetouchTool, string> = {
  edit: 'Edit',
  paint: 'Paint',
  eraser: 'Eraser',
  fill: 'Fill',
  'select-rect': 'Select Rect',
  'select-wand': 'Magic Wand',
  'select-smart': 'Smart Select',
  crop: 'Crop',
  reframe: 'Reframe',
  pan: 'Pan',
  'zoom-out': 'Zoom Out',
  resize: 'Resize',
  'face-swap': 'Face Swap',
  'remove-bg': 'Remove BG',
  adjust: 'Adjust',
  restyle: 'Restyle',
};

/** The tool bar's groups in order; the last row has no heading. */
export const RETOUCH_TOOL_GROUPS: readonly { title: string | null; tools: readonly RetouchTool[] }[] = [
  { title: 'Draw', tools: ['edit', 'paint', 'eraser', 'fill', 'select-rect', 'select-wand', 'select-smart'] },
  { title: 'Transform', tools: ['crop', 'reframe', 'pan', 'zoom-out', 'resize'] },
  { title: 'Effects', tools: ['face-swap', 'remove-bg'] },
  { title: null, tools: ['adjust', 'restyle'] },
];

/** Tools that are also the canvas's mode. */
export const CANVAS_MODE_TOOLS: readonly RetouchTool[] = RETOUCH_TOOLS.slice(0, 9);

export const isCanvasModeTool = (tool: RetouchTool) => CANVAS_MODE_TOOLS.includes(tool);

/**
 * Choosing a tool: a canvas tool becomes the canvas mode; any other returns the canvas
 * to "edit", except that a crop or reframe in progress stays on the canvas.
 */
export function chooseTool(tool: RetouchTool, toolMode: RetouchTool): { activeTool: RetouchTool; toolMode: RetouchTool } {
  if (isCanvasModeTool(tool)) return { activeTool: tool, toolMode: tool };
  const keep = toolMode === 'edit' || toolMode === 'crop' || toolMode === 'reframe';
  return { activeTool: tool, toolMode: keep ? toolMode : 'edit' };
}

const BRUSH_MODES: readonly RetouchTool[] = ['edit', 'paint', 'eraser'];
const CROSSHAIR_MODES: readonly RetouchTool[] = [...BRUSH_MODES, 'fill', 'select-rect', 'select-wand', 'select-smart'];

/** The brush circle replaces the pointer while it hovers the canvas in the brush modes. */
export const showsBrushCircle = (mode: RetouchTool, hovering: boolean) => hovering && BRUSH_MODES.includes(mode);

export function canvasCursor(mode: RetouchTool, hovering: boolean): string {
  if (showsBrushCircle(mode, hovering)) return 'none';
  return CROSSHAIR_MODES.includes(mode) ? 'crosshair' : 'default';
}
