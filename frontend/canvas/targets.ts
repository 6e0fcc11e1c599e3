// Which receiving ends of the routes this page has built. A route to a target that is
// not built is not offered at all, so no button does nothing.
import type { RowAction, SendRoute } from './model/routes';
import { hasReceiver } from './sendTo';

export type RouteTarget = SendRoute | 'saveCharacter' | 'reuse';

/**
 * The "Send to" routes are built once a receiver is registered for them; these two
 * targets are the canvas's own and always built.
 */
const canvasTargets: Readonly<Record<Exclude<RouteTarget, SendRoute>, true>> = {
  reuse: true, // Imagine and Animate panels: take `reusePayload`
  saveCharacter: true, // storyboard client: `createCharacterFromImage`, saved as a character draft
};

export type TargetCheck = (target: RouteTarget) => boolean;
export const isTargetBuilt: TargetCheck = (target) =>
  target === 'reuse' || target === 'saveCharacter' ? canvasTargets[target] : hasReceiver(target);

/** Drops the row buttons whose target is not built; download and info always stay. */
export function offeredRowActions(actions: readonly RowAction[], built: TargetCheck = isTargetBuilt): RowAction[] {
  return actions.filter((a) => a === 'download' || a === 'info' || built(a));
}
