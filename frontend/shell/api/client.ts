// BackendClient: one small function per endpoint of the generation server under API_BASE.
// Nothing here catches, caches or retries; callers decide how failures reach the user.
import { API_BASE } from './config';
import { isOutputRecord, readQueueItem } from './guards';
import { createHttp } from './http';
import { rememberUploadName } from './uploadNames';
import type {
  AspectRatio,
  CatalogueDownload,
  CatalogueSearchPage,
  DependencyCheck,
  DetectedFace,
  FaceSwapRequest,
  FaceSwapVideoRequest,
  FoleyJob,
  GpuStatus,
  ImageJob,
  ImageModel,
  InstalledStyle,
  LutEntry,
  LofteEditJob,
  ModelStatus,
  MusicGenre,
  MusicJob,
  MusicLanguage,
  OutputRecord,
  QueueItem,
  RestyleStyle,
  RetouchEditRequest,
  RetouchEnhanceRequest,
  RetouchMultiRefRequest,
  RetouchReframeRequest,
  RetouchRestyleRequest,
  RetouchResult,
  RetouchSaveRequest,
  RetouchUpscaleRequest,
  RetouchZoomOutRequest,
  RetouchZoomScaleRequest,
  SaveVoiceRequest,
  SavedVoice,
  ServerSettings,
  SmartSelectRequest,
  SoundModelStatus,
  StyleCatalogue,
  StyleEntry,
  UploadResult,
  VeluntJob,
  VeluntPreset,
  VideoEnhanceJob,
  VideoInfo,
  VideoInterpJob,
  VideoJob,
  VideoUpscaleJob,
  VoiceCatalogue,
  VoiceJob,
  VramFlushResult,
} from './types';

const http = createHttp(API_BASE);
const enc = encodeURIComponent;

// Catalogues, queue and outputs

export async function fetchStyles(model?: string): Promise<StyleCatalogue> {
  const answer = await http.get<{ styles: StyleEntry[]; categories?: string[] }>(model ? `/styles?model=${enc(model)}` : '/styles');
  return { styles: answer.styles, categories: answer.categories ?? [] };
}

export async function fetchImageModels(): Promise<ImageModel[]> {
  return (await http.get<{ models: ImageModel[] }>('/image-models')).models;
}

export async function fetchAspectRatios(): Promise<AspectRatio[]> {
  return (await http.get<{ ratios: AspectRatio[] }>('/aspect-ratios')).ratios;
}

export async function fetchQueue(): Promise<QueueItem[]> {
  // Records of the wrong shape are left out (the event stream checks its items the same way).
  const answer = await http.get<{ items?: unknown }>('/queue');
  return Array.isArray(answer.items) ? answer.items.flatMap((value) => readQueueItem(value) ?? []) : [];
}

export async function fetchOutputs(): Promise<OutputRecord[]> {
  const answer = await http.get<{ outputs?: unknown }>('/outputs');
  return Array.isArray(answer.outputs) ? answer.outputs.filter(isOutputRecord) : [];
}

export const queueImage = (job: ImageJob) => http.sendJson<QueueItem>('POST', '/queue/image', job);
export const queueVideo = (job: VideoJob) => http.sendJson<QueueItem>('POST', '/queue/video', job);
export const cancelQueueItem = (id: string) => http.send('DELETE', `/queue/${id}`);
export const deleteOutput = (filename: string) => http.send('DELETE', `/outputs/${enc(filename)}`);

/** The address of an output file; the name goes in as it stands. */
export function outputUrl(filename: string): string {
  return `${API_BASE}/outputs/${filename}`;
}

export const fetchVideoInfo = (path: string) => http.get<VideoInfo>(`/video-info?path=${enc(path)}`);

// Uploads

const upload = async (kind: 'image' | 'video' | 'audio', file: Blob) =>
  rememberUploadName(await http.upload<UploadResult>(`/upload/${kind}`, { file }));
export const uploadImage = (file: Blob) => upload('image', file);
export const uploadVideo = (file: Blob) => upload('video', file);
export const uploadAudio = (file: Blob) => upload('audio', file);

// System

export const fetchGpuStatus = () => http.get<GpuStatus>('/gpu-status');

/** Tells the server its word that some records could not be read has been shown: no later start says it again. */
export const recordsLostShown = () => http.send('POST', '/app-status/records-lost/shown');

export async function fetchDependencyChecks(): Promise<DependencyCheck[]> {
  return (await http.get<{ checks: DependencyCheck[] }>('/system/check-deps')).checks;
}

/** POST without body or header, unlike every other POST. */
export const flushVram = () => http.sendJson<VramFlushResult>('POST', '/vram/flush');

export async function fetchOutputDir(): Promise<string> {
  return (await http.get<ServerSettings>('/settings')).output_dir;
}

export const saveOutputDir = (dir: string) => http.send('POST', '/settings', { output_dir: dir });

export async function pickOutputFolder(): Promise<string> {
  return (await http.get<{ path: string }>('/settings/pick-folder')).path;
}

export const fetchModelStatus = () => http.get<ModelStatus>('/models/status');
export const downloadModel = (key: string) => http.sendJson<unknown>('POST', '/models/download', { key });

// Video restyle and contextual edit

export const fetchVeluntPresets = () => http.get<{ presets: VeluntPreset[]; categories: string[] }>('/velunt/presets');
export const queueVelunt = (job: VeluntJob) => http.sendJson<unknown>('POST', '/velunt/queue', job);
export const queueLofteEdit = (job: LofteEditJob) => http.sendJson<unknown>('POST', '/lofte-edit/queue', job);

// Retouch

export const loadBrisquelImage = (filename: string) => http.sendJson<{ image_b64: string }>('POST', '/brisquel/load', { filename });
export const uploadBrisquelImage = (file: Blob) => http.upload<{ image_b64: string }>('/brisquel/upload', { file });
export const postBrisquelEdit = (req: RetouchEditRequest) => http.sendJson<RetouchResult>('POST', '/brisquel/edit', req);
export const fetchRestyleStyles = () => http.get<RestyleStyle[]>('/brisquel/restyle-styles');
export const fetchLutList = async () => (await http.get<{ luts: LutEntry[] }>('/brisquel/luts')).luts;
export const postBrisquelRestyle = (req: RetouchRestyleRequest) => http.sendJson<RetouchResult>('POST', '/brisquel/restyle', req);
export const postBrisquelSave = (req: RetouchSaveRequest) => http.sendJson<{ filename: string }>('POST', '/brisquel/save', req);
export const postBrisquelUpscale = (req: RetouchUpscaleRequest) => http.sendJson<RetouchResult>('POST', '/brisquel/upscale', req);
export const postBrisquelEnhance = (req: RetouchEnhanceRequest) => http.sendJson<RetouchResult>('POST', '/brisquel/enhance', req);
export const postBrisquelReframe = (req: RetouchReframeRequest) => http.sendJson<RetouchResult>('POST', '/brisquel/reframe', req);
export const postBrisquelZoomOut = (req: RetouchZoomOutRequest) => http.sendJson<RetouchResult>('POST', '/brisquel/zoom-out', req);
export const postBrisquelZoomScale = (req: RetouchZoomScaleRequest) => http.sendJson<RetouchResult>('POST', '/brisquel/zoom-scale', req);
export const postBrisquelMultiRef = (req: RetouchMultiRefRequest) => http.sendJson<RetouchResult>('POST', '/brisquel/multi-ref', req);
export const postSmartSelect = (req: SmartSelectRequest) => http.sendJson<{ mask_b64: string }>('POST', '/brisquel/smart-select', req);
export const postRemoveBackground = (image: string) => http.sendJson<{ result_b64: string }>('POST', '/brisquel/remove-bg', { image });
export const postDetectFaces = (image: string) => http.sendJson<{ faces: DetectedFace[] }>('POST', '/brisquel/detect-faces', { image });
export const postFaceSwap = (req: FaceSwapRequest) => http.sendJson<{ result_b64: string }>('POST', '/brisquel/face-swap', req);
export const postFaceSwapVideo = (req: FaceSwapVideoRequest) => http.sendJson<unknown>('POST', '/brisquel/face-swap/video', req);
export const unloadBrisquel = () => http.fireAndForget('/brisquel/unload');
export const unloadSmartSelect = () => http.fireAndForget('/brisquel/smart-select/unload');

// Sound

export const fetchMusicGenres = () => http.get<{ genres: MusicGenre[] }>('/harnoval/music/genres');
export const fetchMusicLanguages = () => http.get<{ languages: MusicLanguage[] }>('/harnoval/music/languages');
export const fetchSoundModels = () => http.get<SoundModelStatus>('/harnoval/models');
export const fetchVoiceSpeakers = () => http.get<VoiceCatalogue>('/harnoval/voice/speakers');
export const generateMusic = (job: MusicJob) => http.sendJson<QueueItem>('POST', '/harnoval/music/generate', job);
export const generateFoley = (job: FoleyJob) => http.sendJson<QueueItem>('POST', '/harnoval/foley/generate', job);
export const generateVoice = (job: VoiceJob) => http.sendJson<QueueItem>('POST', '/harnoval/voice/generate', job);
export const uploadSoundAudio = (file: Blob) => http.upload<{ path: string }>('/harnoval/upload-audio', { file });

export function uploadVoiceReference(file: Blob, transcript?: string): Promise<{ path: string }> {
  const fields: Record<string, Blob | string> = { file };
  if (transcript) fields.transcript = transcript;
  return http.upload<{ path: string }>('/harnoval/voice/upload-reference', fields);
}

export const saveVoice = (voice: SaveVoiceRequest) => http.sendJson<SavedVoice>('POST', '/harnoval/voice/save', voice);
export const renameVoice = (id: string, name: string) => http.send('PATCH', `/harnoval/voice/saved/${enc(id)}`, { name });
export const deleteVoice = (id: string) => http.send('DELETE', `/harnoval/voice/saved/${enc(id)}`);
export const unloadHarnoval = () => http.fireAndForget('/harnoval/unload');

// Enhance

export const queueVideoEnhance = (job: VideoEnhanceJob) => http.sendJson<QueueItem>('POST', '/queue/video-enhance', job);
export const queueVideoUpscale = (job: VideoUpscaleJob) => http.sendJson<QueueItem>('POST', '/queue/video-upscale', job);
export const queueVideoInterp = (job: VideoInterpJob) => http.sendJson<QueueItem>('POST', '/queue/video-interp', job);
export const unloadQuimbel = () => http.fireAndForget('/quimbel/unload');
export const unloadRtxSr = () => http.fireAndForget('/rtx-sr/unload');
export const unloadRife = () => http.fireAndForget('/rife/unload');

// Style catalogue and styles

export function searchCivitai(query: string, cursor = '', sort = 'Most Downloaded', nsfw = false): Promise<CatalogueSearchPage> {
  const params = new URLSearchParams({ q: query, cursor, sort, nsfw: nsfw ? 'true' : 'false' });
  return http.get<CatalogueSearchPage>(`/civitai/search?${params.toString()}`);
}

export const downloadCivitaiStyle = (style: CatalogueDownload) =>
  http.send('POST', '/civitai/download', {
    ...style,
    sample_images: style.sample_images ?? [],
    description: style.description ?? '',
  });

export async function fetchInstalledStyles(): Promise<InstalledStyle[]> {
  return (await http.get<{ items: InstalledStyle[] }>('/civitai/installed')).items;
}

export const removeInstalledStyle = (key: string) => http.send('DELETE', `/civitai/installed/${enc(key)}`);
export const renameInstalledStyle = (key: string, name: string) => http.send('PATCH', `/civitai/installed/${enc(key)}/name`, { name });
export const setInstalledStyleStrength = (key: string, strength: number) =>
  http.send('PATCH', `/civitai/installed/${enc(key)}/strength`, { strength });
export const setStyleStrength = (key: string, strength: number) => http.send('PATCH', `/styles/${enc(key)}/strength`, { strength });
export const fetchCivitaiToken = () => http.get<{ has_token: boolean }>('/civitai/token');
export const saveCivitaiToken = (token: string) => http.send('POST', '/civitai/token', { token });
