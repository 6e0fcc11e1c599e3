// What a project card says about a project: its date, its length and its clip count, as the
// list answers them (else read from a stored document).
import type { EditorProject } from '../editorRecords';

type StoredClip = { timeline_end?: unknown };

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

function storedClips(project: EditorProject): StoredClip[] {
  const doc: unknown = isRecord(project.manifest) ? project.manifest : project.data;
  const clips = isRecord(doc) ? doc.clips : undefined;
  return Array.isArray(clips) ? clips.filter(isRecord) : [];
}

const listedNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value >= 0;

/** The list's `duration`, else the largest `timeline_end` the server gave the clips, as MM:SS; "00:00" without clips. */
export function formatEditorProjectDuration(project: EditorProject): string {
  const end = listedNumber(project.duration)
    ? project.duration
    : storedClips(project).reduce<number>(
        (longest, clip) =>
          typeof clip.timeline_end === 'number' && Number.isFinite(clip.timeline_end) ? Math.max(longest, clip.timeline_end) : longest,
        0,
      );
  const seconds = Math.floor(end);
  return `${String(Math.floor(seconds / 60)).padStart(2, '0')}:${String(seconds % 60).padStart(2, '0')}`;
}

export function projectClipCount(project: EditorProject): string {
  const n = listedNumber(project.clip_count) ? Math.floor(project.clip_count) : storedClips(project).length;
  return `${n} clip${n === 1 ? '' : 's'}`;
}

/** For example "Mar 5, 2025"; empty for a date the page cannot read. */
export function formatProjectDate(updatedAt: string): string {
  const date = new Date(updatedAt);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
}

/** Newest first by `updated_at`. */
export function newestFirst(projects: readonly EditorProject[]): EditorProject[] {
  return [...projects].sort((a, b) => (Date.parse(b.updated_at) || 0) - (Date.parse(a.updated_at) || 0));
}
