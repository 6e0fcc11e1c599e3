// Which receiving ends of the routes this page has built. A route to a target that is
// not built is not offered at all, so no button does nothing; each subsystem turns its
// entry on here when its panel takes the hand-over.
import type { RowAction, SendRoute } from './model/routes';

export type RouteTarget = SendRoute | 'saveCharacter' | 'reuse';

export const builtTargets: Readonly<Record<RouteTarget, boolean>> = {
  animate: true, // Animate panel: takes `reusePayload.source_filename` as its first frame
  reuse: true, // Imagine and Animate panels: take `reusePayload`
  retouch: false, // retouch editor: `useRetouchStore.loadFromFilename`
  enhance: false, // Enhance panel: `quimbelSourceFilename`
  retexture: false, // Retexture panel: a selected ".mp4" output
  videoToAudio: false, // sound panel: `useSoundStore.foleyVideoPath`
  saveCharacter: true, // storyboard client: `createCharacterFromImage`, saved as a character draft
};

export type TargetCheck = (target: RouteTarget) => boolean;
export const isTargetBuilt: TargetCheck = (target) => builtTargets[target];

/** Drops the row buttons whose target is not built; download and info always stay. */
export function offeredRowActions(actions: readonly RowAction[], built: TargetCheck = isTargetBuilt): RowAction[] {
  return actions.filter((a) => a === 'download' || a === 'info' || built(a));
}
