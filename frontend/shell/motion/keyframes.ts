// The few animated properties the studio uses, as CSS: opacity, a shift and a scale.

export interface Pose {
  opacity?: number;
  /** A shift in pixels, or a CSS length such as '100%'. */
  x?: number | string;
  y?: number | string;
  scale?: number;
}

export interface Timing {
  /** Seconds. */
  duration?: number;
  /** A cubic Bézier's four numbers. */
  ease?: readonly [number, number, number, number];
}

const length = (value: number | string) => (typeof value === 'number' ? `${value}px` : value);

/** The pose as style properties; a pose at rest sets no transform, so it makes no new layer. */
export function poseStyle(pose: Pose): { opacity?: number; transform?: string } {
  const style: { opacity?: number; transform?: string } = {};
  if (pose.opacity !== undefined) style.opacity = pose.opacity;
  const parts: string[] = [];
  if (pose.x !== undefined && pose.x !== 0) parts.push(`translateX(${length(pose.x)})`);
  if (pose.y !== undefined && pose.y !== 0) parts.push(`translateY(${length(pose.y)})`);
  if (pose.scale !== undefined && pose.scale !== 1) parts.push(`scale(${pose.scale})`);
  if (parts.length) style.transform = parts.join(' ');
  return style;
}

/** Two keyframes from one pose to another; both name every property either moves. */
export function keyframesBetween(from: Pose, to: Pose): Keyframe[] {
  const full = (pose: Pose, other: Pose): Keyframe => {
    const style = poseStyle(pose);
    const moves = poseStyle(other);
    return {
      ...(style.opacity !== undefined || moves.opacity !== undefined ? { opacity: style.opacity ?? 1 } : {}),
      ...(style.transform || moves.transform ? { transform: style.transform ?? 'none' } : {}),
    };
  };
  return [full(from, to), full(to, from)];
}

export function animationOptions(timing: Timing | undefined, fill: FillMode): KeyframeAnimationOptions {
  const ease = timing?.ease;
  return {
    duration: (timing?.duration ?? 0.3) * 1000,
    easing: ease ? `cubic-bezier(${ease.join(', ')})` : 'ease-out',
    fill,
  };
}
