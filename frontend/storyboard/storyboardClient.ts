// The storyboard's own server client: one function per route of the storyboard and
// character API. Ids go into paths URI-encoded, numbers as plain digits.
import { API_BASE, ORBEK_API_BASE } from '../shell/api/config';
import { createHttp } from '../shell/api/http';
import type { StyleEntry } from '../shell/api/types';
import type {
  DurationOption,
  FrameMode,
  GuidedChoices,
  ImageTake,
  ProjectFields,
  ProjectMode,
  StoryboardProject,
  StoryboardShot,
  StyleRecommendation,
  Synopsis,
  VideoMode,
  VideoTake,
} from './model/records';
import type { Character } from './storyboardRecords';

const http = createHttp(ORBEK_API_BASE);
const core = createHttp(API_BASE);

const enc = encodeURIComponent;
const project = (id: string) => `/projects/${enc(id)}`;
const shot = (id: string, n: number) => `/shots/${enc(id)}/${Number(n)}`;
const character = (id: string) => `/characters/${enc(id)}`;

/** Guided choices travel only when at least one group is chosen. */
const choices = (guided: GuidedChoices | undefined) => (guided && Object.keys(guided).length ? guided : undefined);

export async function fetchOrbekStyles(model = 'z-image'): Promise<StyleEntry[]> {
  return (await core.get<{ styles: StyleEntry[] }>(`/styles?mode=image&model=${enc(model)}`)).styles;
}

export async function fetchOrbekDurations(): Promise<DurationOption[]> {
  return (await http.get<{ durations: DurationOption[] }>('/durations')).durations;
}

// Projects

export function postOrbekProject(name?: string, concept?: string, mode: ProjectMode = 'ai', medium = 'freeform') {
  return http.sendJson<StoryboardProject>('POST', '/projects', { name: name ?? '', concept: concept ?? '', mode, medium });
}

export async function fetchOrbekProjects(): Promise<StoryboardProject[]> {
  return (await http.get<{ projects: StoryboardProject[] }>('/projects')).projects;
}

export const fetchOrbekProject = (id: string) => http.get<StoryboardProject>(project(id));

export const putOrbekProject = (id: string, fields: ProjectFields) => http.send('PUT', project(id), fields);

export const deleteOrbekProject = (id: string) => http.send('DELETE', project(id));

/** The address of the project's download; an empty id when no project is open. */
export const orbekDownloadUrl = (id: string | null | undefined) => `${ORBEK_API_BASE}/projects/${enc(id ?? '')}/download`;

// Shots of a project

export const postOrbekShot = (id: string, insertAfter = 0, prompt = '', duration = 3) =>
  http.send('POST', `${project(id)}/shots`, { prompt, duration, insert_after: insertAfter });

export async function postOrbekShotReorder(id: string, fromNumber: number, toAfter: number): Promise<StoryboardShot[]> {
  const body = { from_number: fromNumber, to_after: toAfter };
  return (await http.sendJson<{ shots: StoryboardShot[] }>('POST', `${project(id)}/shots/reorder`, body)).shots;
}

export async function deleteOrbekShot(id: string, n: number): Promise<StoryboardShot[]> {
  return (await http.sendJson<{ shots: StoryboardShot[] }>('DELETE', `${project(id)}/shots/${Number(n)}`)).shots;
}

export const putOrbekShotDuration = (id: string, n: number, duration: number) =>
  http.send('PUT', `${project(id)}/shots/${Number(n)}/duration`, { duration });

export const putOrbekShotMeta = (id: string, n: number, field: 'shot_type' | 'camera_angle', value: string) =>
  http.send('PUT', `${project(id)}/shots/${Number(n)}/meta`, { field, value });

// Generation

export interface CharacterInfo {
  name: string;
  description: string;
}

export async function postOrbekSynopses(
  id: string,
  concept: string,
  durationSeconds: number | null,
  skipCharacters = false,
  characterInfo: CharacterInfo[] = [],
): Promise<Synopsis[]> {
  const body = {
    project_id: id,
    concept,
    duration_seconds: durationSeconds,
    skip_characters: skipCharacters,
    character_info: characterInfo,
  };
  return (await http.sendJson<{ synopses: Synopsis[] }>('POST', '/generate/synopses', body)).synopses;
}

export const postOrbekStyle = (id: string, synopsis: Synopsis, conceptText = '') =>
  http.sendJson<StyleRecommendation>('POST', '/generate/style', { project_id: id, synopsis, concept_text: conceptText });

export async function postOrbekBreakdown(
  id: string,
  synopsis: Synopsis,
  styleKey: string,
  durationSeconds: number | null,
  skipCharacters = false,
): Promise<StoryboardShot[]> {
  const body = { project_id: id, synopsis, lora_key: styleKey, duration_seconds: durationSeconds, skip_characters: skipCharacters };
  return (await http.sendJson<{ shots: StoryboardShot[] }>('POST', '/generate/breakdown', body)).shots;
}

export const postOrbekImages = (id: string) => http.send('POST', '/generate/images', { project_id: id, shot_numbers: null });

export const postOrbekShotRegenerate = (id: string, n: number) => http.send('POST', `${shot(id, n)}/regenerate`);

export async function putOrbekShotPrompt(id: string, n: number, prompt: string, refine = false): Promise<string> {
  return (await http.sendJson<{ prompt: string }>('PUT', `${shot(id, n)}/prompt`, { prompt, refine })).prompt;
}

export interface MotionPromptResult {
  shot_number: number;
  motion_prompt: string;
}

export async function postOrbekMotionPrompts(id: string, shotNumbers?: number[]): Promise<MotionPromptResult[]> {
  const body = { project_id: id, shot_numbers: shotNumbers ?? null };
  return (await http.sendJson<{ results: MotionPromptResult[] }>('POST', '/generate/motion-prompts', body)).results;
}

export const putOrbekMotionPrompt = (id: string, n: number, motionPrompt: string) =>
  http.send('PUT', `${shot(id, n)}/motion-prompt`, { motion_prompt: motionPrompt });

export const postOrbekVideos = (
  id: string,
  shotNumbers?: number[] | null,
  fps = 24,
  videoMode: VideoMode = 'fast',
  shotVideoModes?: Record<string, VideoMode> | null,
) =>
  http.send('POST', '/generate/videos', {
    project_id: id,
    shot_numbers: shotNumbers ?? null,
    fps,
    video_mode: videoMode,
    shot_video_modes: shotVideoModes ?? null,
  });

export const patchOrbekFrameConfig = (id: string, n: number, frameMode: FrameMode, customLastFramePath?: string) =>
  http.send('PATCH', `${shot(id, n)}/frame-config`, { frame_mode: frameMode, custom_last_frame_path: customLastFramePath });

// Takes

export async function fetchOrbekImageTakes(id: string, n: number): Promise<ImageTake[]> {
  return (await http.get<{ takes: ImageTake[] }>(`${shot(id, n)}/image-takes`)).takes;
}

export const postOrbekImageTakeActivate = (id: string, n: number, takeId: string) =>
  http.send('POST', `${shot(id, n)}/image-takes/${enc(takeId)}/activate`);

export const deleteOrbekImageTake = (takeId: string) => http.send('DELETE', `/image-takes/${enc(takeId)}`);

export async function fetchOrbekVideoTakes(id: string, n: number): Promise<VideoTake[]> {
  return (await http.get<{ takes: VideoTake[] }>(`${shot(id, n)}/takes`)).takes;
}

export const postOrbekVideoTakeActivate = (id: string, n: number, takeId: string) =>
  http.send('POST', `${shot(id, n)}/takes/${enc(takeId)}/activate`);

export const deleteOrbekVideoTake = (takeId: string) => http.send('DELETE', `/takes/${enc(takeId)}`);

// Characters

export async function fetchOrbekCharacters(): Promise<Character[]> {
  return (await http.get<{ characters: Character[] }>('/characters')).characters;
}

export const postOrbekCharacter = (
  name: string,
  description: string,
  tags?: string[],
  style?: string,
  handle?: string,
  guidedChoices?: GuidedChoices,
) =>
  http.sendJson<Character>('POST', '/characters', {
    name,
    description,
    tags: tags ?? [],
    style: style ?? 'realistic',
    handle: handle ?? '',
    guided_choices: choices(guidedChoices),
  });

export type CharacterChange = { name: string } | { tags: string[] } | { description: string };

export const putOrbekCharacter = (id: string, change: CharacterChange) => http.sendJson<Character>('PUT', character(id), change);

export const deleteOrbekCharacter = (id: string) => http.send('DELETE', character(id));

export type ReferencePhase = 'all' | 'front' | 'angles';

export function postOrbekGenerateRefs(id: string, phase: ReferencePhase = 'all', anchorType?: string) {
  const query = new URLSearchParams();
  if (phase !== 'all') query.set('phase', phase);
  if (anchorType && anchorType !== 'front') query.set('anchor_type', anchorType);
  const q = query.toString();
  return http.sendJson<Character>('POST', `${character(id)}/generate-refs${q ? `?${q}` : ''}`);
}

export const postOrbekRefRegenerate = (id: string, n: number) =>
  http.sendJson<Character>('POST', `${character(id)}/refs/${Number(n)}/regenerate`);

export const postOrbekRefEdit = (id: string, n: number, instruction: string, seed = 42) =>
  http.sendJson<Character>('POST', `${character(id)}/refs/${Number(n)}/edit`, { instruction, seed });

export async function postOrbekPropagateEdit(
  id: string,
  instruction: string,
  source: number,
  targets: number[],
  seed = 42,
): Promise<Character> {
  const body = { instruction, source_shot: source, target_shots: targets, seed };
  return (await http.sendJson<{ character: Character }>('POST', `${character(id)}/propagate-edit`, body)).character;
}

/** Saves a picture (Base64 without a data-URL prefix) as a new character; `name` is left out when absent. */
export function createCharacterFromImage(image: string, name: string | undefined, shotNumber: number): Promise<unknown> {
  return http.sendJson('POST', '/characters/from-image', { image, name, shot_number: shotNumber });
}

export async function postOrbekRedescribe(id: string, angleType = 'front'): Promise<string> {
  return (await http.sendJson<{ description: string }>('POST', `${character(id)}/redescribe`, { angle_type: angleType })).description;
}

export const postOrbekCharacterFromUpload = (
  image: string,
  name: string,
  angleType: string,
  style: string,
  guidedChoices?: GuidedChoices,
) =>
  http.sendJson<{ character_id: string; description: string }>('POST', '/characters/from-upload', {
    image,
    name,
    angle_type: angleType,
    style,
    guided_choices: choices(guidedChoices),
  });
