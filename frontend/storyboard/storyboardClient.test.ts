import { describe, expect, it } from 'vitest';
import { expectClientRequest, type ClientRow } from '../test/clientRequests';
import { installFakeServer, textResponse } from '../test/fakeServer';
import * as client from './storyboardClient';

const ID = 'a b/c';
const E = 'a%20b%2Fc';
const syn = { id: 1, summary: 'x', extra: { kept: true } };

const ch = { character_id: 'c', name: 'N' };
const shots = [{ shot_number: 1, image_prompt: 'p', recommended_duration: 3 }];

const rows: ClientRow[] = [
  {
    name: 'styles on the core base',
    call: () => client.fetchOrbekStyles('klein-9b'),
    method: 'GET',
    url: '/styles?mode=image&model=klein-9b',
    answer: { styles: [1] },
    result: [1],
  },
  {
    name: 'durations',
    call: () => client.fetchOrbekDurations(),
    method: 'GET',
    url: '/orbek/durations',
    answer: { durations: [2] },
    result: [2],
  },
  {
    name: 'new project defaults',
    call: () => client.postOrbekProject(),
    method: 'POST',
    url: '/orbek/projects',
    body: { name: '', concept: '', mode: 'ai', medium: 'freeform' },
    answer: { id: 'p' },
    result: { id: 'p' },
  },
  {
    name: 'manual project',
    call: () => client.postOrbekProject('N', undefined, 'manual'),
    method: 'POST',
    url: '/orbek/projects',
    body: { name: 'N', concept: '', mode: 'manual', medium: 'freeform' },
    answer: ch,
  },
  {
    name: 'projects',
    call: () => client.fetchOrbekProjects(),
    method: 'GET',
    url: '/orbek/projects',
    answer: { projects: [3] },
    result: [3],
  },
  {
    name: 'one project',
    call: () => client.fetchOrbekProject(ID),
    method: 'GET',
    url: `/orbek/projects/${E}`,
    answer: { id: ID },
    result: { id: ID },
  },
  {
    name: 'project save keeps null, drops undefined',
    call: () => client.putOrbekProject(ID, { selected_synopsis: null, concept: undefined, stage: 'duration' }),
    method: 'PUT',
    url: `/orbek/projects/${E}`,
    body: { selected_synopsis: null, stage: 'duration' },
  },
  { name: 'project delete', call: () => client.deleteOrbekProject(ID), method: 'DELETE', url: `/orbek/projects/${E}` },
  {
    name: 'add shot defaults',
    call: () => client.postOrbekShot(ID),
    method: 'POST',
    url: `/orbek/projects/${E}/shots`,
    body: { prompt: '', duration: 3, insert_after: 0 },
  },
  {
    name: 'reorder',
    call: () => client.postOrbekShotReorder(ID, 3, 0),
    method: 'POST',
    url: `/orbek/projects/${E}/shots/reorder`,
    body: { from_number: 3, to_after: 0 },
    answer: { shots },
    result: shots,
  },
  {
    name: 'delete shot',
    call: () => client.deleteOrbekShot(ID, 3),
    method: 'DELETE',
    url: `/orbek/projects/${E}/shots/3`,
    answer: { shots },
    result: shots,
  },
  {
    name: 'shot duration',
    call: () => client.putOrbekShotDuration(ID, 3, 4.5),
    method: 'PUT',
    url: `/orbek/projects/${E}/shots/3/duration`,
    body: { duration: 4.5 },
  },
  {
    name: 'shot meta',
    call: () => client.putOrbekShotMeta(ID, 3, 'camera_angle', 'Low Angle'),
    method: 'PUT',
    url: `/orbek/projects/${E}/shots/3/meta`,
    body: { field: 'camera_angle', value: 'Low Angle' },
  },
  {
    name: 'synopses defaults',
    call: () => client.postOrbekSynopses(ID, 'c', 30),
    method: 'POST',
    url: '/orbek/generate/synopses',
    body: { project_id: ID, concept: 'c', duration_seconds: 30, skip_characters: false, character_info: [] },
    answer: { synopses: [syn] },
    result: [syn],
  },
  {
    name: 'style',
    call: () => client.postOrbekStyle(ID, syn),
    method: 'POST',
    url: '/orbek/generate/style',
    body: { project_id: ID, synopsis: syn, concept_text: '' },
    answer: { recommended_lora: 'k' },
    result: { recommended_lora: 'k' },
  },
  {
    name: 'breakdown',
    call: () => client.postOrbekBreakdown(ID, syn, 'k', 60, true),
    method: 'POST',
    url: '/orbek/generate/breakdown',
    body: { project_id: ID, synopsis: syn, lora_key: 'k', duration_seconds: 60, skip_characters: true },
    answer: { shots },
    result: shots,
  },
  {
    name: 'all images',
    call: () => client.postOrbekImages(ID),
    method: 'POST',
    url: '/orbek/generate/images',
    body: { project_id: ID, shot_numbers: null },
  },
  {
    name: 'shot regenerate has no body',
    call: () => client.postOrbekShotRegenerate(ID, 3),
    method: 'POST',
    url: `/orbek/shots/${E}/3/regenerate`,
  },
  {
    name: 'shot prompt',
    call: () => client.putOrbekShotPrompt(ID, 3, 'p', true),
    method: 'PUT',
    url: `/orbek/shots/${E}/3/prompt`,
    body: { prompt: 'p', refine: true },
    answer: { prompt: 'q' },
    result: 'q',
  },
  {
    name: 'motion prompts for all',
    call: () => client.postOrbekMotionPrompts(ID),
    method: 'POST',
    url: '/orbek/generate/motion-prompts',
    body: { project_id: ID, shot_numbers: null },
    answer: { results: [] },
    result: [],
  },
  {
    name: 'motion prompt of shot 3',
    call: () => client.postOrbekMotionPrompts(ID, [3]),
    method: 'POST',
    url: '/orbek/generate/motion-prompts',
    body: { project_id: ID, shot_numbers: [3] },
    answer: { results: [] },
  },
  {
    name: 'motion prompt save',
    call: () => client.putOrbekMotionPrompt(ID, 3, 'm'),
    method: 'PUT',
    url: `/orbek/shots/${E}/3/motion-prompt`,
    body: { motion_prompt: 'm' },
  },
  {
    name: 'videos defaults',
    call: () => client.postOrbekVideos(ID),
    method: 'POST',
    url: '/orbek/generate/videos',
    body: { project_id: ID, shot_numbers: null, fps: 24, video_mode: 'fast', shot_video_modes: null },
  },
  {
    name: 'videos with modes',
    call: () => client.postOrbekVideos(ID, [2], 24, 'fast', { '2': 'best' }),
    method: 'POST',
    url: '/orbek/generate/videos',
    body: { project_id: ID, shot_numbers: [2], fps: 24, video_mode: 'fast', shot_video_modes: { '2': 'best' } },
  },
  {
    name: 'frame config without a path',
    call: () => client.patchOrbekFrameConfig(ID, 3, 'none'),
    method: 'PATCH',
    url: `/orbek/shots/${E}/3/frame-config`,
    body: { frame_mode: 'none' },
  },
  {
    name: 'image takes',
    call: () => client.fetchOrbekImageTakes(ID, 3),
    method: 'GET',
    url: `/orbek/shots/${E}/3/image-takes`,
    answer: { takes: [4] },
    result: [4],
  },
  {
    name: 'image take activate',
    call: () => client.postOrbekImageTakeActivate(ID, 3, 't/1'),
    method: 'POST',
    url: `/orbek/shots/${E}/3/image-takes/t%2F1/activate`,
  },
  { name: 'image take delete', call: () => client.deleteOrbekImageTake('t/1'), method: 'DELETE', url: '/orbek/image-takes/t%2F1' },
  {
    name: 'video takes',
    call: () => client.fetchOrbekVideoTakes(ID, 3),
    method: 'GET',
    url: `/orbek/shots/${E}/3/takes`,
    answer: { takes: [5] },
    result: [5],
  },
  {
    name: 'video take activate',
    call: () => client.postOrbekVideoTakeActivate(ID, 3, 't1'),
    method: 'POST',
    url: `/orbek/shots/${E}/3/takes/t1/activate`,
  },
  { name: 'video take delete', call: () => client.deleteOrbekVideoTake('t1'), method: 'DELETE', url: '/orbek/takes/t1' },
];

describe('storyboard client requests', () => {
  it.each(rows)('$name', expectClientRequest);

  it('the download link encodes the id and reads an empty id without a project', () => {
    expect(client.orbekDownloadUrl(ID)).toBe(`http://localhost:8000/api/orbek/projects/${E}/download`);
    expect(client.orbekDownloadUrl(null)).toBe('http://localhost:8000/api/orbek/projects//download');
  });

  it.each([
    { reply: { status: 404, json: { detail: 'Shot not found' } }, text: 'Shot not found' },
    { reply: { status: 400, json: { message: 'Bad shot' } }, text: 'Bad shot' },
    { reply: { status: 500, json: {} }, text: 'Request failed (500)' },
    { reply: textResponse('<html>down</html>', 502, 'Bad Gateway'), text: 'Bad Gateway' },
  ])('an error answer rejects with "$text"', async ({ reply, text }) => {
    installFakeServer({}, reply);
    await expect(client.deleteOrbekShot(ID, 1)).rejects.toThrow(text);
    await expect(client.putOrbekProject(ID, { stage: 'duration' })).rejects.toThrow(text);
  });
});
