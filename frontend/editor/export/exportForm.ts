// The export form's tables and arithmetic: choices, file names, read-outs and the options the
// render is started with. Plain code, so the panel only lays it out.
import type { EditorExportOptions, ExportAudio } from '../model';

export const exportResolutions = [
  { label: '1920x1080 (Full HD)', width: 1920, height: 1080 },
  { label: '1280x720 (HD)', width: 1280, height: 720 },
  { label: '3840x2160 (4K)', width: 3840, height: 2160 },
  { label: '2560x1440 (2K)', width: 2560, height: 1440 },
  { label: '1080x1920 (Vertical FHD)', width: 1080, height: 1920 },
  { label: '1080x1080 (Square)', width: 1080, height: 1080 },
] as const;

export const exportFrameRates = [24, 25, 30, 60] as const;

export const exportFormats = [
  { key: 'mp4', label: 'MP4 (H.264)' },
  { key: 'mov', label: 'MOV (ProRes)' },
  { key: 'webm', label: 'WebM (VP9)' },
  { key: 'png_sequence', label: 'PNG Sequence' },
] as const;
export type ExportFormat = (typeof exportFormats)[number]['key'];

export const exportQualities = [
  { label: 'Low', crf: 28 },
  { label: 'Medium', crf: 23 },
  { label: 'High', crf: 18 },
  { label: 'Lossless', crf: 0 },
] as const;
export type ExportQuality = (typeof exportQualities)[number]['label'];

export const qualityLabel = (q: (typeof exportQualities)[number]) => `${q.label} (CRF ${q.crf})`;

/**
 * ProRes has no CRF: its quality is the profile, each written near a fixed rate (Mbit/s at
 * 1920x1080 and 29.97 frames a second, the rate detailed pictures reach).
 */
export const proresProfiles = [
  { key: 'proxy', label: 'ProRes 422 Proxy', mbps: 45 },
  { key: 'lt', label: 'ProRes 422 LT', mbps: 102 },
  { key: 'standard', label: 'ProRes 422', mbps: 147 },
  { key: 'hq', label: 'ProRes 422 HQ', mbps: 220 },
] as const;
export type ProresProfile = (typeof proresProfiles)[number]['key'];

export const exportAudioModes = [
  { key: 'include', label: 'Include Audio' },
  { key: 'exclude', label: 'Video Only (No Audio)' },
  { key: 'audio_only', label: 'Audio Only (WAV)' },
] as const;
export type ExportAudioMode = (typeof exportAudioModes)[number]['key'];

export interface ExportForm {
  resolution: number;
  fps: number;
  /** The CRF quality of MP4 and WebM. */
  quality: ExportQuality;
  /** The quality of MOV. */
  prores: ProresProfile;
  format: ExportFormat;
  audio: ExportAudioMode;
  fileName: string;
}

/** The qualities a format offers: ProRes profiles for MOV, CRF steps for the others. */
export function qualityChoices(format: ExportFormat): { value: string; label: string }[] {
  return format === 'mov'
    ? proresProfiles.map((p) => ({ value: p.key, label: p.label }))
    : exportQualities.map((q) => ({ value: q.label, label: qualityLabel(q) }));
}

export const chosenQuality = (form: ExportForm): string => (form.format === 'mov' ? form.prores : form.quality);

/** A quality choice of the format, kept apart from the other formats' so each keeps its own. */
export const qualityChange = (format: ExportFormat, value: string): Partial<ExportForm> =>
  format === 'mov' ? { prores: value as ProresProfile } : { quality: value as ExportQuality };

/** Letters A-Z and a-z, digits, "_" and "-" stay; everything else becomes "_". */
export function sanitizeFileStem(name: string): string {
  return name.replace(/[^A-Za-z0-9_-]/g, '_');
}

export function initialExportForm(projectName: string | undefined): ExportForm {
  return {
    resolution: 0,
    fps: 30,
    quality: 'High',
    prores: 'standard',
    format: 'mp4',
    audio: 'include',
    fileName: `${sanitizeFileStem(projectName || 'export')}.mp4`,
  };
}

const formatExtension: Record<ExportFormat, string> = { mp4: '.mp4', mov: '.mov', webm: '.webm', png_sequence: '' };

/** Sound alone is written as a WAV, whatever the format. */
const soundOnly = (format: ExportFormat, audio: ExportAudioMode) => format !== 'png_sequence' && audio === 'audio_only';

const extensionOf = (format: ExportFormat, audio: ExportAudioMode) => (soundOnly(format, audio) ? '.wav' : formatExtension[format]);

/** The name with its last extension replaced by the format's (none for a frame folder, .wav for sound alone). */
export function withFormatExtension(fileName: string, format: ExportFormat, audio: ExportAudioMode = 'include'): string {
  const dot = fileName.lastIndexOf('.');
  return (dot >= 0 ? fileName.slice(0, dot) : fileName) + extensionOf(format, audio);
}

// Endings that name a format of their own: replaced by the chosen one, never kept before it.
const mediaExtension = /\.(mp4|m4v|mov|webm|mkv|avi|wav|mp3|m4a|aac|flac|ogg|opus|png|jpe?g|gif)$/i;

/**
 * The name the export is saved under, as the server keeps it: the chosen format's extension
 * added when missing and put in place of one naming another format, and the rest as the
 * server writes a name (letters, digits, "_" and "-"; at most 150 of them). Blank stays blank.
 */
export function finalExportName(fileName: string, format: ExportFormat, audio: ExportAudioMode): string {
  const trimmed = fileName.trim();
  if (!trimmed) return '';
  const stem = trimmed.replace(mediaExtension, '');
  const written = sanitizeFileStem(stem).replace(/^-+/, '').slice(0, 150) || 'export';
  return written + extensionOf(format, audio);
}

/** Minutes, ":" and two-digit seconds. */
export function formatExportClock(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

export function estimateBitrateMbps(width: number, height: number, crf: number): number {
  const base = crf === 0 ? 80 : crf <= 18 ? 12 : crf <= 23 ? 6 : 3;
  return (base * width * height) / (1920 * 1080);
}

export function formatExportSize(bytes: number): string {
  if (bytes < 1_048_576) return `${Math.round(bytes / 1024)} KB`;
  if (bytes < 1_073_741_824) return `${(bytes / 1_048_576).toFixed(1)} MB`;
  return `${(bytes / 1_073_741_824).toFixed(2)} GB`;
}

const crfOf = (quality: ExportQuality) => exportQualities.find((q) => q.label === quality)!.crf;

/** A WAV: 48,000 samples a second, two channels of two bytes. */
export const wavBytesPerSecond = 48_000 * 2 * 2;
/** The sound each film format carries, in Mbit/s: AAC at 192k, Opus at 160k, ProRes's PCM. */
const soundMbps: Record<Exclude<ExportFormat, 'png_sequence'>, number> = { mp4: 0.192, webm: 0.16, mov: (wavBytesPerSecond * 8) / 1e6 };
const proresMbps = (profile: ProresProfile, width: number, height: number, fps: number) =>
  (proresProfiles.find((p) => p.key === profile)!.mbps * width * height * fps) / (1920 * 1080 * 29.97);

/** Bytes a second of the chosen format, picture and sound as the audio mode has them. */
function bytesPerSecond(form: ExportForm): number {
  if (form.format === 'png_sequence') return 0;
  if (form.audio === 'audio_only') return wavBytesPerSecond;
  const { width, height } = exportResolutions[form.resolution];
  const picture =
    form.format === 'mov' ? proresMbps(form.prores, width, height, form.fps) : estimateBitrateMbps(width, height, crfOf(form.quality));
  const sound = form.audio === 'include' ? soundMbps[form.format] : 0;
  return ((picture + sound) * 1_000_000) / 8;
}

/** "Est. Frames" or "Est. Size" of the form for a timeline of this length; "--" when it is empty. */
export function exportEstimate(form: ExportForm, seconds: number): { label: string; value: string } {
  if (form.format === 'png_sequence') {
    return { label: 'Est. Frames', value: seconds > 0 ? String(Math.ceil(seconds * form.fps)) : '--' };
  }
  return { label: 'Est. Size', value: seconds > 0 ? `~${formatExportSize(bytesPerSecond(form) * seconds)}` : '--' };
}

const renderAudio: Record<ExportAudioMode, ExportAudio> = { include: 'include', exclude: 'exclude', audio_only: 'only' };

/** The render options of the form. Frame folders and sound-only exports go with the MP4 values. */
export function exportOptions(form: ExportForm): EditorExportOptions {
  const { width, height } = exportResolutions[form.resolution];
  const crf = crfOf(form.quality);
  const codec =
    form.format === 'mov'
      ? { codec: 'prores_ks', preset: form.prores, crf: 0 }
      : form.format === 'webm'
        ? { codec: 'libvpx-vp9', preset: 'medium', crf }
        : { codec: 'libx264', preset: 'medium', crf };
  const audio = form.format === 'png_sequence' ? 'exclude' : renderAudio[form.audio];
  return { ...codec, width, height, fps: form.fps, audio };
}

/** Seconds still to go at the rate so far; null while nothing can be told. */
export function remainingSeconds(progress: number, elapsedSeconds: number): number | null {
  if (!(progress > 0) || !(elapsedSeconds > 0)) return null;
  const rate = progress / elapsedSeconds;
  return rate > 0 ? (100 - progress) / rate : null;
}
