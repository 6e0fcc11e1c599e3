import type { EditorClip } from './records';

/**
 * The link group of the given ids: the ids themselves plus every clip reached through the
 * `linkedClipIds` of a member. Links are followed only from the clip that lists them and
 * only to clips that exist; given ids stay even when no clip has them.
 */
export function collectLinkedClips(ids: Iterable<string>, clips: readonly EditorClip[]): Set<string> {
  const byId = new Map(clips.map((clip) => [clip.id, clip]));
  const group = new Set(ids);
  const pending = [...group];
  while (pending.length > 0) {
    const clip = byId.get(pending.pop()!);
    for (const linked of clip?.linkedClipIds ?? []) {
      if (!group.has(linked) && byId.has(linked)) {
        group.add(linked);
        pending.push(linked);
      }
    }
  }
  return group;
}
