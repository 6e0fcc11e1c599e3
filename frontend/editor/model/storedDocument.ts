// The document as the server stores it: written whole on every save, read back with
// fallbacks so that a damaged or older document still opens.
import { copyDefaultTracks, defaultDuckingSettings, defaultSubtitleStyle, globalSettings } from './defaults';
import type { DuckingSettings, EditorDocument, EditorTimeline, SubtitleStyle } from './records';
import { isRecord, readAsset, readClip, readSubtitle, readTrack, records, sameShape } from './repairRecords';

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

/**
 * Opens a project's document: `manifest` when set, else `data`. `subtitleStyle` falls back to
 * the given style (the one the editor holds), ducking to the defaults, the rest to empty lists
 * and the default tracks. Every record is repaired field by field; clips on tracks that do not
 * exist are kept, and consumers skip them.
 */
export function readStoredDocument(project: StoredProject, currentSubtitleStyle: SubtitleStyle): DocumentParts {
  const doc = isRecord(project.manifest) ? project.manifest : isRecord(project.data) ? project.data : {};
  const tracks = records(doc.tracks);
  return {
    tracks: tracks.length > 0 ? tracks.map(readTrack) : copyDefaultTracks(),
    clips: records(doc.clips).map(readClip),
    assets: records(doc.assets).map(readAsset),
    subtitles: records(doc.subtitles).map(readSubtitle),
    subtitleStyle: sameShape({ ...currentSubtitleStyle }, doc.subtitleStyle),
    duckingSettings: sameShape({ ...defaultDuckingSettings }, doc.ducking_settings),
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
