// Records of the editor's server API, as its answers carry them. The document and the render
// manifest are the model's.
import type { EditorDocument, MediaType } from './model';

export interface EditorProject {
  id: string;
  name: string;
  updated_at: string;
  created_at?: string;
  /** The document (only when one project is asked for); null for a project created empty. Older servers may answer it as `manifest`. */
  data?: EditorDocument | null;
  /** In the list: the document's length in seconds (its largest clip end) and its number of clips. */
  duration?: number;
  clip_count?: number;
  manifest?: EditorDocument | null;
}

export interface MediaBinItem {
  path: string;
  name: string;
  type: MediaType;
  duration: number;
  width: number;
  height: number;
  /** Whether the file holds a sound stream (the server reads the file). */
  has_audio: boolean;
}

/** A file an import left out, and why. */
export interface SkippedUpload {
  name: string;
  reason: string;
}

/** What an upload into the editor's media kept, and what it skipped. */
export interface EditorImport {
  media: MediaBinItem[];
  skipped: SkippedUpload[];
}

export type EditorExportState = 'queued' | 'running' | 'done' | 'error';

export interface EditorExportStatus {
  /** Only in the answer that starts a job. */
  job_id?: string;
  progress: number;
  status: EditorExportState;
  error?: string | null;
  /** What a finished export wrote: a file in the outputs folder, or a folder of frames there. */
  output?: { filename: string; type?: string };
}
