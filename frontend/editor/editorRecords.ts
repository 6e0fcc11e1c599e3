// Records of the editor's server API, as its answers carry them. The document and the render
// manifest are the model's.
import type { EditorDocument, MediaType } from './model';

export interface EditorProject {
  id: string;
  name: string;
  updated_at: string;
  created_at?: string;
  /** The document; null for a project created empty. Older servers may answer it as `manifest`. */
  data?: EditorDocument | null;
  manifest?: EditorDocument | null;
}

export interface MediaBinItem {
  path: string;
  name: string;
  type: MediaType;
  duration: number;
  width: number;
  height: number;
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
}
