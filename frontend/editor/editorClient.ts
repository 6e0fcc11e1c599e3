// The timeline editor's server client: projects, media and the render, under FISKAREL_API_BASE.
// Answers pass the page's one error rule; nothing here catches, caches or retries.
import { API_BASE, CLIENT_HEADERS, FISKAREL_API_BASE } from '../shell/api/config';
import { checkResponse } from '../shell/api/checkResponse';
import { createHttp } from '../shell/api/http';
import type { EditorExportStatus, EditorImport, EditorProject, MediaBinItem } from './editorRecords';
import { lastPathComponent, type EditorDocument, type RenderManifest } from './model';

const http = createHttp(FISKAREL_API_BASE);
const enc = encodeURIComponent;

export async function listEditorProjects(): Promise<EditorProject[]> {
  return (await http.get<{ projects: EditorProject[] }>('/projects')).projects;
}

export function createEditorProject(name: string): Promise<EditorProject> {
  return http.sendJson<EditorProject>('POST', '/projects', { name, data: null });
}

export function getEditorProject(id: string): Promise<EditorProject> {
  return http.get<EditorProject>(`/projects/${enc(id)}`);
}

// The most a request that outlives its page may carry.
const keepaliveBytes = 64 * 1024;

function projectBody(name?: string, data?: EditorDocument): string {
  const body: { name?: string; data?: EditorDocument } = {};
  if (name !== undefined) body.name = name;
  if (data !== undefined) body.data = data;
  return JSON.stringify(body);
}

/** Whether a save of this document can go with a request that outlives the page. */
export function outlivesPage(data: EditorDocument): boolean {
  return new TextEncoder().encode(projectBody(undefined, data)).length < keepaliveBytes;
}

/**
 * Sends only what is given: a rename carries no document, a save no name. `keepalive` is for a
 * save as the page goes away: the request then outlives the page (when the document fits).
 * Answers the record without its document.
 */
export async function updateEditorProject(
  id: string,
  name?: string,
  data?: EditorDocument,
  { keepalive = false } = {},
): Promise<EditorProject> {
  const json = projectBody(name, data);
  const response = await fetch(`${FISKAREL_API_BASE}/projects/${enc(id)}`, {
    method: 'PUT',
    headers: { ...CLIENT_HEADERS, 'Content-Type': 'application/json' },
    body: json,
    keepalive: keepalive && new TextEncoder().encode(json).length < keepaliveBytes,
  });
  return (await checkResponse(response)).json() as Promise<EditorProject>;
}

export function deleteEditorProject(id: string): Promise<void> {
  return http.send('DELETE', `/projects/${enc(id)}`);
}

export async function listEditorMedia(): Promise<MediaBinItem[]> {
  return (await http.get<{ media: MediaBinItem[] }>('/media')).media;
}

export function importEditorMedia(path: string): Promise<MediaBinItem> {
  return http.sendJson<MediaBinItem>('POST', '/import', { path });
}

/** Uploads files into the editor's media, all in one request under the field given; files that are not media are skipped. */
export async function uploadEditorMedia(files: readonly Blob[], field: 'files' | 'file' = 'files'): Promise<EditorImport> {
  const form = new FormData();
  for (const file of files) form.append(field, file);
  const answer = await checkResponse(
    await fetch(`${FISKAREL_API_BASE}/import-media`, { method: 'POST', headers: CLIENT_HEADERS, body: form }),
  );
  const { media, skipped } = (await answer.json()) as Partial<EditorImport>;
  return { media: media ?? [], skipped: skipped ?? [] };
}

export interface GenerationAnswer {
  path?: string;
  name?: string;
  url?: string;
  thumbnail?: string;
  duration?: number;
  width?: number;
  height?: number;
  prompt?: string;
}

export function suggestGapPrompt(body: {
  context: string;
  before_clip_path?: string;
  after_clip_path?: string;
}): Promise<GenerationAnswer> {
  return http.sendJson<GenerationAnswer>('POST', '/gap-suggest', body);
}

export function generateGapClip(body: { prompt: string; mode: string; duration: number; project_id: string }): Promise<GenerationAnswer> {
  return http.sendJson<GenerationAnswer>('POST', '/gap-generate', body);
}

export function retakeAsset(body: { asset_id: string; prompt: string; project_id: string }): Promise<GenerationAnswer> {
  return http.sendJson<GenerationAnswer>('POST', '/retake', body);
}

export function startEditorExport(manifest: RenderManifest, outputPath?: string): Promise<EditorExportStatus> {
  return http.sendJson<EditorExportStatus>(
    'POST',
    '/export',
    outputPath === undefined ? { manifest } : { manifest, output_path: outputPath },
  );
}

export function getEditorExportStatus(jobId: string): Promise<EditorExportStatus> {
  return http.get<EditorExportStatus>(`/export/${enc(jobId)}`);
}

export function cancelEditorExport(jobId: string): Promise<void> {
  return http.send('POST', `/export/${enc(jobId)}/cancel`);
}

/**
 * Where the page shows a media file of the server: its last path component under the outputs,
 * or the whole path when that component is empty. Encoded, so "#", "?" or "%" in a file name
 * stay part of it.
 */
export function localMediaUrl(path: string): string {
  return `${API_BASE}/outputs/${enc(lastPathComponent(path) || path)}`;
}
