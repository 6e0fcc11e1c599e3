// Projects, the stage machine and the early stages (concept to characters).
import { createdProject, modelFor, openedProject } from '../model/openProject';
import type { ProjectFields } from '../model/records';
import { nextStage, type StageAction, type StageContext, type StageStep } from '../model/stages';
import { characterInfo, edited, regenerated, rerolled, synopsisCast } from '../model/synopses';
import type { ProjectActions, SliceContext, StoryboardFields, StoryboardState } from './types';

export const initialFields = (): StoryboardFields => ({
  ...createdProject({ id: '', name: '', concept: '', mode: 'ai' }),
  currentProject: null,
  currentStage: 'project-list',
  projects: [],
  durations: [],
  skipCharacters: false,
  loading: false,
  error: null,
});

export function stageContext(s: StoryboardState): StageContext {
  return {
    stage: s.currentStage,
    mode: s.currentProject?.mode ?? null,
    concept: s.concept,
    medium: s.medium,
    imageModel: s.imageModel,
    skipCharacters: s.skipCharacters,
    durationSeconds: s.durationSeconds,
    hasSynopsis: !!s.selectedSynopsis,
    selectedStyle: s.selectedStyle,
    shots: s.shots,
    loading: s.loading,
    videoGenerating: s.videoGenerating,
  };
}

export function createProjectSlice(ctx: SliceContext): ProjectActions {
  const { set, get, api, saves, fail, characters } = ctx;
  const step = (action: StageAction) => nextStage(stageContext(get()), action);
  const projectId = () => get().currentProject?.id ?? null;

  /** A save that runs in the background; its failure is ignored. */
  const saveQuietly = (id: string, fields: ProjectFields | null) => {
    if (fields) void api.putOrbekProject(id, fields).catch(() => undefined);
  };

  /** The stage's own save, waited for; a failure keeps the stage and shows why. */
  async function saveStage(id: string, s: StageStep): Promise<boolean> {
    if (!s.save) return true;
    try {
      await api.putOrbekProject(id, s.save);
      return true;
    } catch (err) {
      fail(err);
      return false;
    }
  }

  /** Runs a blocking request under the loading overlay; failures land in `error`. */
  async function blocking<T>(request: () => Promise<T>): Promise<T | undefined> {
    set({ loading: true, error: null });
    try {
      return await request();
    } catch (err) {
      fail(err);
      return undefined;
    } finally {
      set({ loading: false });
    }
  }

  const synopsisRequest = (id: string) => {
    const s = get();
    return api.postOrbekSynopses(
      id,
      s.concept,
      s.durationSeconds,
      s.skipCharacters,
      characterInfo(characters.getState().selectedCharacters, characters.getState().characters, s.skipCharacters),
    );
  };

  /** One project is created at a time, however often the button is pressed. */
  let creating = false;
  async function create(name: string, mode: 'ai' | 'manual') {
    if (creating) return;
    creating = true;
    try {
      await open(async () => {
        const project = await blocking(() => api.postOrbekProject(name, '', mode, 'freeform'));
        if (!project) return undefined;
        const fields = createdProject(project, mode === 'manual' || get().skipCharacters);
        if (fields.imageModel !== 'z-image') saveQuietly(project.id, { image_model: fields.imageModel });
        return fields;
      });
    } finally {
      creating = false;
    }
  }

  async function open(fill: () => Promise<Partial<StoryboardState> | undefined>) {
    // Texts still waiting go out before another project takes the page.
    await saves.flush(null);
    characters.getState().clearWaitingSets();
    const fields = await fill();
    if (!fields) return;
    set(fields);
    characters.getState().resetCast();
  }

  return {
    async init() {
      // A project opened or made while the list loads keeps the page: the list's late answer
      // must not send the user back to it.
      const shown = get().currentProject;
      const toList = () => (get().currentProject === shown ? { currentStage: 'project-list' as const } : {});
      try {
        const [projects, durations] = await Promise.all([api.fetchOrbekProjects(), api.fetchOrbekDurations()]);
        set({ projects, durations, ...toList() });
      } catch (err) {
        set(toList());
        fail(err);
      }
    },

    loadProject: (id) =>
      open(async () => {
        const project = await blocking(() => api.fetchOrbekProject(id));
        return project && openedProject(project, ctx.queueItems());
      }),

    createProject: () => create('', 'ai'),

    createManualProject: (name) => create(name ?? '', 'manual'),

    async deleteProject(id) {
      try {
        await api.deleteOrbekProject(id);
        set((s) => ({
          projects: s.projects.filter((p) => p.id !== id),
          ...(s.currentProject?.id === id ? { currentProject: null } : {}),
        }));
      } catch (err) {
        fail(err);
      }
    },

    setSkipCharacters(flag) {
      set({ skipCharacters: flag });
      const model = modelFor(flag, get().imageModel);
      if (model !== get().imageModel) get().setImageModel(model);
    },

    setConcept(text) {
      set({ concept: text });
      const id = projectId();
      if (id) saves.schedule({ kind: 'concept', projectId: id, shotNumber: null, text });
    },

    setMedium(key) {
      set({ medium: key });
      const id = projectId();
      if (id) saveQuietly(id, { medium: key });
    },

    setImageModel(key) {
      set({ imageModel: key });
      const id = projectId();
      if (id) saveQuietly(id, { image_model: key });
    },

    setDuration(seconds) {
      set({ durationSeconds: seconds });
      const id = projectId();
      if (id) saveQuietly(id, { duration_seconds: seconds });
    },

    async submitConcept() {
      const id = projectId();
      const s = step({ type: 'submitConcept' });
      if (!id || !s) return;
      // The stage save carries the concept; a debounced copy would only repeat it.
      saves.cancel({ kind: 'concept', projectId: id, shotNumber: null });
      if (await saveStage(id, s)) set({ currentStage: s.to });
    },

    async generateSynopses() {
      const id = projectId();
      if (!id || !step({ type: 'generateSynopses' })) return;
      const list = await blocking(() => synopsisRequest(id));
      if (!list) return;
      const update = regenerated(list, get().selectedSynopsis);
      set({ synopses: update.synopses, selectedSynopsis: update.selectedSynopsis, currentStage: 'synopses' });
      saveQuietly(id, update.save);
    },

    selectSynopsis(synopsis) {
      set({ selectedSynopsis: synopsis });
      const id = projectId();
      if (id) saveQuietly(id, { selected_synopsis: synopsis });
    },

    updateSynopsis(index, fields) {
      const id = projectId();
      const update = edited(get().synopses, index, fields, get().selectedSynopsis);
      if (!id || !update) return;
      set({ synopses: update.synopses, selectedSynopsis: update.selectedSynopsis });
      saveQuietly(id, update.save);
    },

    async regenerateSingleSynopsis(index) {
      const id = projectId();
      if (!id || get().durationSeconds == null) return;
      const answer = await blocking(() => synopsisRequest(id));
      if (!answer || projectId() !== id) return;
      const update = rerolled(get().synopses, index, answer, get().selectedSynopsis);
      if (!update) return;
      set({ synopses: update.synopses, selectedSynopsis: update.selectedSynopsis });
      saveQuietly(id, update.save);
    },

    async generateStyle() {
      const id = projectId();
      const synopsis = get().selectedSynopsis;
      if (!id || !synopsis || !step({ type: 'generateStyle' })) return;
      const rec = await blocking(() => api.postOrbekStyle(id, synopsis, get().concept));
      if (!rec || projectId() !== id) return;
      set({
        styleRecommendation: rec,
        selectedStyle: rec.recommended_lora,
        selectedStyleName: rec.recommended_name,
        currentStage: 'style',
      });
    },

    async confirmStyle(styleKey, name) {
      const id = projectId();
      const s = step({ type: 'confirmStyle', styleKey });
      if (!id || !s) return;
      set({ selectedStyle: styleKey, selectedStyleName: name || styleKey });
      if (!(await saveStage(id, s))) return;
      set({ currentStage: s.to });
      if (s.then === 'breakdown') void get().generateBreakdown();
      if (s.then !== 'pickCharacters') return;
      // Without the current library the wizard would make characters that already exist.
      const library = characters.getState();
      if (!(await library.loadCharacters()) || projectId() !== id) return;
      const st = get();
      const { characters: list, selectedCharacters } = characters.getState();
      const cast = synopsisCast(st.currentProject?.mode === 'manual' ? null : st.selectedSynopsis, list, selectedCharacters);
      library.setSelectedCharacters(cast.selection);
      void library.startWizard(cast.missing);
    },

    async confirmCharacters() {
      const id = projectId();
      const s = step({ type: 'confirmCharacters' });
      if (!id || !s) return;
      if (!(await saveStage(id, s))) return;
      set({ currentStage: s.to });
      if (s.then === 'breakdown') void get().generateBreakdown();
    },

    async generateBreakdown() {
      const id = projectId();
      const st = get();
      if (!id || !st.selectedSynopsis || !st.selectedStyle || !step({ type: 'generateBreakdown' })) return;
      const shots = await blocking(() =>
        api.postOrbekBreakdown(id, st.selectedSynopsis!, st.selectedStyle!, st.durationSeconds, st.skipCharacters),
      );
      if (!shots || projectId() !== id) return;
      set({ shots, currentStage: 'storyboard' });
    },

    goToStage: (stage) => set({ currentStage: stage }),

    stageMove(action) {
      const s = step(action);
      if (s) set({ currentStage: s.to });
    },

    clearError: () => set({ error: null }),

    reset() {
      void saves.flush(null);
      characters.getState().clearWaitingSets();
      characters.getState().resetCast();
      const { projects, durations, skipCharacters } = get();
      set({ ...initialFields(), projects, durations, skipCharacters });
    },
  };
}
