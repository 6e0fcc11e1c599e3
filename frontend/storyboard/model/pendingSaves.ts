// Debounced text saves of the storyboard (concept, image prompts, motion prompts). Each
// save names its project and shot when it is scheduled, and saves still waiting are sent
// before anything renumbers the shots or replaces the project, so no text lands on
// another shot or project. Time is passed in; the caller runs the timer.
import type { Renumbering } from './shotList';

export const SAVE_DELAY_MS = 2000;

export type SaveKind = 'concept' | 'prompt' | 'motion';

export interface TextSave {
  kind: SaveKind;
  projectId: string;
  /** The shot's number when the save was scheduled; null for the concept. */
  shotNumber: number | null;
  text: string;
}

export interface PendingSave extends TextSave {
  dueAt: number;
}

export type PendingSaves = ReadonlyMap<string, PendingSave>;

export const NO_PENDING_SAVES: PendingSaves = new Map();

const keyOf = (s: TextSave) => `${s.kind}\u0000${s.projectId}\u0000${s.shotNumber ?? ''}`;

/** A newer text for the same field replaces the waiting one and restarts its delay. */
export function scheduleSave(pending: PendingSaves, save: TextSave, now: number, delay = SAVE_DELAY_MS): PendingSaves {
  const next = new Map(pending);
  const key = keyOf(save);
  next.delete(key);
  next.set(key, { ...save, dueAt: now + delay });
  return next;
}

export interface Taken {
  pending: PendingSaves;
  /** Saves to send now, in the order they were scheduled. */
  send: TextSave[];
}

function take(pending: PendingSaves, pick: (s: PendingSave) => boolean): Taken {
  const rest = new Map<string, PendingSave>();
  const send: TextSave[] = [];
  for (const [key, s] of pending) {
    if (pick(s)) send.push({ kind: s.kind, projectId: s.projectId, shotNumber: s.shotNumber, text: s.text });
    else rest.set(key, s);
  }
  return { pending: rest, send };
}

export const takeDue = (pending: PendingSaves, now: number) => take(pending, (s) => s.dueAt <= now);

/** When the caller's timer should fire next, or null with nothing waiting. */
export function nextDueAt(pending: PendingSaves): number | null {
  let due: number | null = null;
  for (const s of pending.values()) if (due === null || s.dueAt < due) due = s.dueAt;
  return due;
}

/**
 * What must not wait any longer: a shot reorder, insert or delete renumbers the project's
 * shots and a refetch replaces its texts, so that project's saves go first and the
 * operation waits for them; leaving the project sends everything.
 */
export type FlushReason = 'reorder' | 'insert' | 'delete' | 'refetch' | 'switch';

export function takeBefore(pending: PendingSaves, reason: FlushReason, projectId: string | null): Taken {
  if (reason === 'switch' || projectId === null) return take(pending, () => true);
  return take(pending, (s) => s.projectId === projectId);
}

/**
 * Saves scheduled while a renumbering request was on its way still name the old numbers;
 * they follow their shots, and a save of a deleted shot is dropped.
 */
export function renumberPending(pending: PendingSaves, projectId: string, numbering: Renumbering): PendingSaves {
  const next = new Map<string, PendingSave>();
  for (const s of pending.values()) {
    if (s.projectId !== projectId || s.shotNumber === null) {
      next.set(keyOf(s), s);
      continue;
    }
    const n = numbering(s.shotNumber);
    if (n !== null) {
      const moved = { ...s, shotNumber: n };
      next.set(keyOf(moved), moved);
    }
  }
  return next;
}
