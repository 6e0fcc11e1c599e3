// Draws one brush stamp on a 2-D canvas: the edit mask's disc, the paint brush's shapes
// and the eraser. Radii are natural pixels.
import { sprayDots, type Point } from '../model';

export interface PaintBrush {
  shape: 'round' | 'square' | 'spray';
  color: string;
  opacity: number;
  hardness: number;
}

function shapePath(ctx: CanvasRenderingContext2D, at: Point, r: number, shape: PaintBrush['shape']) {
  ctx.beginPath();
  if (shape === 'square') ctx.rect(at.x - r, at.y - r, 2 * r, 2 * r);
  else if (shape === 'spray')
    for (const d of sprayDots(at, r)) {
      ctx.moveTo(d.x + d.radius, d.y);
      ctx.arc(d.x, d.y, d.radius, 0, 2 * Math.PI);
    }
  else ctx.arc(at.x, at.y, r, 0, 2 * Math.PI);
}

export function stampMask(ctx: CanvasRenderingContext2D, at: Point, r: number, restore: boolean, rgb: readonly number[]) {
  ctx.save();
  ctx.globalCompositeOperation = restore ? 'destination-out' : 'source-over';
  ctx.fillStyle = `rgb(${rgb.join(',')})`;
  shapePath(ctx, at, r, 'round');
  ctx.fill();
  ctx.restore();
}

export function stampPaint(ctx: CanvasRenderingContext2D, at: Point, r: number, brush: PaintBrush, erase: boolean) {
  ctx.save();
  if (erase) {
    ctx.globalCompositeOperation = 'destination-out';
    ctx.fillStyle = '#000';
  } else {
    ctx.globalAlpha = brush.opacity / 100;
    if (brush.shape === 'round' && brush.hardness < 100) {
      const g = ctx.createRadialGradient(at.x, at.y, (r * brush.hardness) / 100, at.x, at.y, r);
      g.addColorStop(0, brush.color);
      g.addColorStop(1, 'rgba(0,0,0,0)');
      ctx.fillStyle = g;
    } else ctx.fillStyle = brush.color;
  }
  shapePath(ctx, at, r, brush.shape);
  ctx.fill();
  ctx.restore();
}
