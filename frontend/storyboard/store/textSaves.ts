// The storyboard's debounced text saves (concept, image prompts, motion prompts), one
// auto-save per field. Each save names its project and shot when it is scheduled; the
// store flushes a project's saves before anything renumbers its shots or replaces them.
import { createAutoSave, type AutoSave, type TimerSeam } from '../../shell/stores/autoSave';
import { SAVE_DELAY_MS, type TextSave } from '../model/pendingSaves';
import type { Renumbering } from '../model/shotList';

export interface TextSaves {
  schedule(save: TextSave): void;
  /** Sends the waiting saves of one project (or of all, with null) and resolves when they have ended. */
  flush(projectId: string | null): Promise<void>;
  /** Drops a waiting save unsent (the text is about to be stored another way). */
  cancel(save: Omit<TextSave, 'text'>): void;
  /** Saves scheduled while a renumbering was on its way follow their shots; those of a deleted shot are dropped. */
  renumber(projectId: string, numbering: Renumbering): void;
}

const keyOf = (s: Omit<TextSave, 'text'>) => `${s.kind}\u0000${s.projectId}\u0000${s.shotNumber ?? ''}`;

export function createTextSaves(send: (save: TextSave) => Promise<unknown>, timers?: TimerSeam): TextSaves {
  const entries = new Map<string, { auto: AutoSave<TextSave>; last: TextSave }>();

  const entryFor = (save: TextSave) => {
    const key = keyOf(save);
    let entry = entries.get(key);
    if (!entry) {
      const auto = createAutoSave<TextSave>({
        // A failed background save is ignored; the text stays in the page.
        save: async (value) => void (await send(value)),
        delayMs: SAVE_DELAY_MS,
        timers,
      });
      entry = { auto, last: save };
      entries.set(key, entry);
    }
    return entry;
  };

  return {
    schedule(save) {
      const entry = entryFor(save);
      entry.last = save;
      entry.auto.schedule(save);
    },
    async flush(projectId) {
      const waits: Promise<void>[] = [];
      for (const { auto, last } of entries.values()) {
        if (projectId === null || last.projectId === projectId) waits.push(auto.flush());
      }
      await Promise.all(waits);
    },
    cancel(save) {
      entries.get(keyOf(save))?.auto.cancel();
    },
    renumber(projectId, numbering) {
      const moved: TextSave[] = [];
      for (const { auto, last } of entries.values()) {
        if (last.projectId !== projectId || last.shotNumber === null || !auto.hasPending()) continue;
        auto.cancel();
        const n = numbering(last.shotNumber);
        if (n !== null) moved.push({ ...last, shotNumber: n });
      }
      for (const save of moved) this.schedule(save);
    },
  };
}
