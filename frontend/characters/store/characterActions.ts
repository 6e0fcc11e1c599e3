// The character library, its reference sets (one exclusive runner for every set generation),
// the storyboard's cast, the synopsis wizard and the photo upload review.
import { base64Part, readAsDataUrl } from '../../shell/media';
import type { ReferencePhase } from '../charactersClient';
import { toggledSelection } from '../model/cast';
import { entryCharacter, wizardAfter, wizardEntry, type WizardEvent, type WizardStep } from '../model/wizard';
import type { Character } from '../records';
import type { CharacterActions, CharacterContext } from './types';

const UPLOAD = 'Character Upload';

export function createCharacterActions(ctx: CharacterContext): CharacterActions {
  const { set, get, api, runner, fail } = ctx;

  const replace = (c: Character) =>
    set((s) => ({ characters: s.characters.map((old) => (old.character_id === c.character_id ? c : old)) }));

  const wizard = (event: WizardEvent) => set((s) => ({ characterWizard: wizardAfter(s.characterWizard, event) }));

  /**
   * A reference-set generation through the one runner: it waits while another set is being
   * made, and the runner starts the next waiting one whenever it ends. Resolves whether it
   * ran and succeeded.
   */
  function runSet(id: string, key: string, request: () => Promise<Character>, context?: string): Promise<boolean> {
    return new Promise((resolve) => {
      const result = runner.request({
        characterId: id,
        key,
        run: async () => {
          set({ error: null });
          try {
            replace(await request());
            resolve(true);
          } catch (err) {
            fail(err, context);
            resolve(false);
          }
        },
      });
      if (result === 'dropped') resolve(false);
    });
  }

  /** A wizard generation; on failure the wizard returns to its review step with Retry. */
  async function wizardGenerate(step: WizardStep) {
    const w = get().characterWizard;
    const id = w?.currentCharId;
    if (!w || !id) return;
    wizard({ type: 'generate', step });
    if (get().characterWizard === w) return;
    const ok = await runSet(id, `wizard:${id}:${step}`, () => api.postOrbekGenerateRefs(id, step));
    if (get().characterWizard?.currentCharId !== id) return;
    wizard(ok ? { type: 'generated', step } : { type: 'generateFailed', step });
  }

  async function nextEntry() {
    wizard({ type: 'next' });
    await get()._wizardProcessCurrent();
  }

  return {
    async loadCharacters() {
      try {
        set({ characters: (await api.fetchOrbekCharacters()) ?? [] });
        return true;
      } catch (err) {
        // The list keeps what it had.
        fail(err);
        return false;
      }
    },

    async createCharacter(name, description, tags, style, handle, guidedChoices) {
      // One creation at a time: a second press while it runs makes no second character.
      if (get().loading) return undefined;
      set({ loading: true, error: null });
      try {
        const c = await api.postOrbekCharacter(name, description, tags, style, handle, guidedChoices);
        set((s) => ({ characters: [c, ...s.characters] }));
        return c;
      } catch (err) {
        fail(err);
        return undefined;
      } finally {
        set({ loading: false });
      }
    },

    async renameCharacter(id, name) {
      try {
        replace(await api.putOrbekCharacter(id, { name }));
      } catch (err) {
        fail(err);
      }
    },

    async updateCharacterTags(id, tags) {
      try {
        replace(await api.putOrbekCharacter(id, { tags }));
      } catch (err) {
        fail(err);
      }
    },

    async updateCharacterDescription(id, text) {
      try {
        replace(await api.putOrbekCharacter(id, { description: text }));
      } catch (err) {
        fail(err);
      }
    },

    async deleteCharacter(id) {
      try {
        await api.deleteOrbekCharacter(id);
        set((s) => ({
          characters: s.characters.filter((c) => c.character_id !== id),
          selectedCharacters: new Set([...s.selectedCharacters].filter((c) => c !== id)),
        }));
      } catch (err) {
        fail(err);
      }
    },

    toggleCharacterSelection: (id) => set((s) => ({ selectedCharacters: toggledSelection(s.selectedCharacters, id) })),
    setSelectedCharacters: (ids) => set({ selectedCharacters: ids }),
    resetCast: () => set({ selectedCharacters: new Set(), characterWizard: null }),
    clearWaitingSets: () => runner.clearQueue(),

    async generateCharacterRefs(id, phase: ReferencePhase = 'all') {
      await runSet(id, `refs:${id}`, () => api.postOrbekGenerateRefs(id, phase));
    },

    async regenerateCharacterRef(id, n) {
      set({ characterEditingRef: { cid: id, shotNumber: n }, error: null });
      try {
        replace(await api.postOrbekRefRegenerate(id, n));
      } catch (err) {
        fail(err);
      } finally {
        set({ characterEditingRef: null });
      }
    },

    async editCharacterRef(id, n, instruction, seed = 42) {
      set({ characterEditingRef: { cid: id, shotNumber: n }, error: null });
      try {
        replace(await api.postOrbekRefEdit(id, n, instruction, seed));
      } catch (err) {
        fail(err);
      } finally {
        set({ characterEditingRef: null });
      }
    },

    async propagateEdit(id, instruction, source, targets, seed = 42) {
      await runSet(id, `propagate:${id}`, () => api.postOrbekPropagateEdit(id, instruction, source, targets, seed));
    },

    _updateCharacterRef(characterId, ref) {
      set((s) => ({
        characters: s.characters.map((c) => {
          if (c.character_id !== characterId) return c;
          const refs = c.references ?? [];
          const i = refs.findIndex((r) => r.type === ref.type);
          return { ...c, references: i < 0 ? [...refs, ref] : refs.map((r, j) => (j === i ? ref : r)) };
        }),
      }));
    },

    async startWizard(queue) {
      if (!queue.length) return;
      set({ characterWizard: wizardAfter(null, { type: 'start', queue }) });
      await get()._wizardProcessCurrent();
    },

    async _wizardProcessCurrent() {
      const w = get().characterWizard;
      if (!w || w.uploadMode || w.phase === 'done') return;
      const entry = wizardEntry(w);
      if (!entry) {
        set({ characterWizard: { ...w, phase: 'done', currentCharId: null } });
        return;
      }
      if (!w.currentCharId) {
        const draft = entryCharacter(entry);
        try {
          // No loading overlay: the wizard shows its own progress.
          const c = await api.postOrbekCharacter(draft.name, draft.description, draft.tags);
          if (get().characterWizard !== w) return;
          set((s) => ({
            characters: [c, ...s.characters],
            selectedCharacters: new Set([...s.selectedCharacters, c.character_id]),
          }));
          wizard({ type: 'created', characterId: c.character_id });
        } catch (err) {
          fail(err);
          if (get().characterWizard === w) await nextEntry();
          return;
        }
      }
      await wizardGenerate('front');
    },

    wizardApproveFront: () => wizardGenerate('angles'),
    wizardRegenerateFront: () => wizardGenerate('front'),
    wizardRegenerateAngles: () => wizardGenerate('angles'),

    async wizardRetry() {
      const failed = get().characterWizard?.failed;
      if (failed) await wizardGenerate(failed);
    },

    wizardApproveCharacter: nextEntry,
    wizardSkip: nextEntry,

    async createCharacterFromUpload(file, name, angle, style, guidedChoices) {
      if (get().loading) return false;
      set({ loading: true, error: null });
      wizard({ type: 'uploadStarted', angle });
      try {
        const image = base64Part(await readAsDataUrl(file));
        const fileName = file instanceof File ? file.name : undefined;
        const answer = await api.postOrbekCharacterFromUpload(image, name, angle, style, guidedChoices, fileName);
        await get().loadCharacters();
        wizard({ type: 'uploaded', characterId: answer.character_id, description: answer.description });
        return true;
      } catch (err) {
        fail(err, UPLOAD);
        wizard({ type: 'uploadFailed' });
        return false;
      } finally {
        set({ loading: false });
      }
    },

    async wizardApproveDescription(text) {
      const w = get().characterWizard;
      const id = w?.currentCharId;
      if (!w || !id) return;
      try {
        replace(await api.putOrbekCharacter(id, { description: text }));
      } catch (err) {
        // The review stays open with the text.
        fail(err, UPLOAD);
        return;
      }
      set({ characterWizard: null });
      const anchor = w.uploadAngleType;
      await runSet(id, `upload:${id}`, () => api.postOrbekGenerateRefs(id, 'angles', anchor), UPLOAD);
    },

    async wizardRegenerateDescription() {
      const w = get().characterWizard;
      const id = w?.currentCharId;
      if (!w?.uploadMode || !id) return;
      wizard({ type: 'reanalyze' });
      try {
        const description = await api.postOrbekRedescribe(id, w.uploadAngleType || 'front');
        set((s) => ({ characters: s.characters.map((c) => (c.character_id === id ? { ...c, description } : c)) }));
        wizard({ type: 'described', description });
      } catch (err) {
        fail(err, UPLOAD);
        wizard({ type: 'describeFailed' });
      }
    },

    closeWizard: () => set({ characterWizard: null }),
    clearError: () => set({ error: null }),
  };
}
