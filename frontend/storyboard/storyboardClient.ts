// The storyboard's own server client: one function per route of the storyboard API (the
// character routes are the library's). Ids go into paths URI-encoded, numbers as plain digits.
import { API_BASE, ORBEK_API_BASE } from '../shell/api/config';
import { createHttp } from '../shell/api/http';
import type { StyleEntry } from '../shell/api/types';
import type {
  DurationOption,
  FrameMode,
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

const http = createHttp(ORBEK_API_BASE);
const core = createHttp(API_BASE);

const enc = encodeURIComponent;
const project = (id: string) => `/projects/${enc(id)}`;
const shot = (id: string, n: number) => `/shots/${enc(id)}/${Number(n)}`;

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
