import { describe, expect, it } from 'vitest';
import type { StoryboardProject } from './records';
import { createdProject, openedProject, styleName } from './openProject';

const rec = {
  recommended_lora: 'noir',
  recommended_name: 'Film Noir',
  reasoning: '',
  confidence: 0.9,
  alternative_1: 'pastel',
  alternative_1_name: 'Soft Pastel',
  alternative_2: 'ink',
  alternative_2_name: 'Ink Wash',
};

describe('opening a project', () => {
  it('applies the read defaults to a sparse record', () => {
    const bare: StoryboardProject = { id: 'p1', name: '', concept: 'c', mode: 'ai', stage: 'duration' };
    expect(openedProject(bare, [])).toMatchObject({
      currentProject: bare,
      currentStage: 'duration',
      concept: 'c',
      medium: 'freeform',
      imageModel: 'z-image',
      durationSeconds: null,
      synopses: [],
      selectedSynopsis: null,
      styleRecommendation: null,
      selectedStyle: null,
      selectedStyleName: null,
      shots: [],
      skipCharacters: false,
    });
  });

  it('starts clean of the project shown before and takes the marks of its own queued jobs', () => {
    const p: StoryboardProject = { id: 'B', name: 'B', concept: '', mode: 'manual', stage: 'storyboard', skip_characters: true };
    const state = openedProject(p, [
      { id: 'a', mode: 'image', status: 'image_generating', orbek_project_id: 'A', orbek_shot_number: 1 },
      { id: 'b', mode: 'video', status: 'pending', orbek_project_id: 'B', orbek_shot_number: 2 },
    ]);
    expect(state).toMatchObject({
      generating: false,
      generatingShots: new Set(),
      videoGenerating: true,
      videoGeneratingShots: new Set([2]),
      shotTakes: new Map(),
      imageTakes: new Map(),
      skipCharacters: true,
      currentStage: 'storyboard',
    });
  });

  it('a created project starts empty at its first stage', () => {
    expect(createdProject({ id: 'n', name: '', concept: '', mode: 'manual' })).toMatchObject({
      currentStage: 'style',
      concept: '',
      shots: [],
      generatingShots: new Set(),
    });
    expect(createdProject({ id: 'n', name: '', concept: '', mode: 'ai' }).currentStage).toBe('concept');
    expect(createdProject({ id: 'n', name: '', concept: '', mode: 'ai' })).not.toHaveProperty('skipCharacters');
  });

  it.each([
    ['the recommended style', 'noir', 'Film Noir'],
    ['an alternative keeps its own name', 'ink', 'Ink Wash'],
    ['a style from the browser is named by its key', 'watercolor_v2', 'watercolor_v2'],
    ['no stored style', null, 'Film Noir'],
  ])('%s', (_name, key, name) => {
    expect(styleName(key, rec)).toBe(name);
  });

  it('without a recommendation the key names itself', () => {
    expect(styleName('noir', null)).toBe('noir');
    expect(styleName(null, null)).toBeNull();
  });
});
