// The document as the server stores it: written whole on every save, read back with
// fallbacks so that a damaged or older document still opens.
import {
  copyDefaultTracks,
  defaultColorCorrection,
  defaultDuckingSettings,
  defaultSubtitleStyle,
  globalSettings,
  makeTrack,
  newClipValues,
} from './defaults';
import { minClipDuration } from './clipTime';
import type {
  DuckingSettings,
  EditorAsset,
  EditorClip,
  EditorDocument,
  EditorTimeline,
  EditorTrack,
  Subtitle,
  SubtitleStyle,
} from './records';

/** The parts of the open document the editor holds, as separate fields. */
export interface DocumentParts extends EditorTimeline {
  subtitleStyle: SubtitleStyle;
  duckingSettings: DuckingSettings;
}

/** A project record as far as opening it reads it. */
export interface StoredProject {
  manifest?: unknown;
  data?: unknown;
}

type Json = Record<string, unknown>;

const isRecord = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);

const records = (value: unknown): Json[] => (Array.isArray(value) ? value.filter(isRecord) : []);

const merged = <T extends object>(base: T, stored: unknown): T => (isRecord(stored) ? { ...base, ...stored } : base);

const finite = (value: unknown, fallback: number) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

const clipTypes = new Set(['video', 'image', 'audio', 'text']);

// Records that are missing fields get the defaults under what is stored, and fields of the
// wrong type the value a new clip would have, so nothing that reads a clip meets an undefined
// transition or a path that is not text. Stored values of the right type are kept as they are.
function readClip(stored: Json): EditorClip {
  const base = newClipValues();
  return {
    ...base,
    ...stored,
    type: clipTypes.has(stored.type as string) ? stored.type : 'video',
    sourcePath: typeof stored.sourcePath === 'string' ? stored.sourcePath : '',
    startTime: finite(stored.startTime, 0),
    duration: finite(stored.duration, minClipDuration),
    transitionIn: merged(base.transitionIn, stored.transitionIn),
    transitionOut: merged(base.transitionOut, stored.transitionOut),
    colorCorrection: merged({ ...defaultColorCorrection }, stored.colorCorrection),
  } as EditorClip;
}

function readSubtitle(stored: Json): Subtitle {
  return {
    ...stored,
    start: finite(stored.start, 0),
    end: finite(stored.end, 0),
    text: typeof stored.text === 'string' ? stored.text : '',
  } as Subtitle;
}

function readTrack(stored: Json, index: number): EditorTrack {
  const id = typeof stored.id === 'string' ? stored.id : `T${index + 1}`;
  return { ...makeTrack(id, stored.kind === 'audio' ? 'audio' : 'video'), ...stored } as EditorTrack;
}

/**
 * Opens a project's document: `manifest` when set, else `data`. `subtitleStyle` falls back to
 * the given style (the one the editor holds), ducking to the defaults, the rest to empty lists
 * and the default tracks. Clips on tracks that do not exist are kept; consumers skip them.
 */
export function readStoredDocument(project: StoredProject, currentSubtitleStyle: SubtitleStyle): DocumentParts {
  const doc = isRecord(project.manifest) ? project.manifest : isRecord(project.data) ? project.data : {};
  const tracks = records(doc.tracks);
  return {
    tracks: tracks.length > 0 ? tracks.map(readTrack) : copyDefaultTracks(),
    clips: records(doc.clips).map(readClip),
    assets: records(doc.assets) as unknown as EditorAsset[],
    subtitles: records(doc.subtitles).map(readSubtitle),
    subtitleStyle: isRecord(doc.subtitleStyle) ? (doc.subtitleStyle as unknown as SubtitleStyle) : { ...currentSubtitleStyle },
    duckingSettings: isRecord(doc.ducking_settings) ? (doc.ducking_settings as unknown as DuckingSettings) : { ...defaultDuckingSettings },
  };
}

export function buildProjectDocument(parts: DocumentParts): EditorDocument {
  return {
    global_settings: { ...globalSettings, target_resolution: { ...globalSettings.target_resolution } },
    tracks: parts.tracks,
    clips: parts.clips,
    assets: parts.assets,
    ducking_settings: parts.duckingSettings,
    subtitles: parts.subtitles,
    subtitleStyle: parts.subtitleStyle,
  };
}

/** The document of a new project, and what closing one leaves behind: nothing of the old one. */
export function emptyDocumentParts(): DocumentParts {
  return {
    tracks: copyDefaultTracks(),
    clips: [],
    assets: [],
    subtitles: [],
    subtitleStyle: { ...defaultSubtitleStyle },
    duckingSettings: { ...defaultDuckingSettings },
  };
}
