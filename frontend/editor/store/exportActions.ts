// The render job: started from the manifest of the open timeline, followed by polling, and
// cancelled. A job id exists from a successful start until the job ends or is cancelled.
import * as model from '../model';
import type { EditorActions } from './editorState';
import type { StoreKit } from './storeKit';

type ExportActions = Pick<EditorActions, 'startExport' | 'pollExportStatus' | 'cancelExport' | 'dismissExport' | 'setExportForm'>;

const finished = (status: string) => status === 'done' || status === 'error';

export function exportActions({ set, get, client }: StoreKit): ExportActions {
  // One render at a time: a second start while one is being asked for or runs is ignored.
  let starting = false;
  return {
    async startExport(outputPath, options) {
      if (starting || get().exportJobId) return null;
      const { tracks, clips, duckingSettings, subtitles, subtitleStyle } = get();
      starting = true;
      try {
        const manifest = model.buildRenderManifest({ tracks, clips, duckingSettings, subtitles, subtitleStyle }, options);
        const answer = await client.startEditorExport(manifest, outputPath);
        set({ exportJobId: answer.job_id ?? null, exportProgress: 0, exportStatus: answer });
        return null;
      } catch (err) {
        console.error('Failed to start export:', err);
        return err instanceof Error && err.message ? err.message : 'Export failed';
      } finally {
        starting = false;
      }
    },

    async pollExportStatus() {
      const jobId = get().exportJobId;
      if (!jobId) return;
      try {
        const answer = await client.getEditorExportStatus(jobId);
        // An answer about a job that was cancelled or replaced meanwhile is stale.
        if (get().exportJobId !== jobId) return;
        set({
          exportProgress: answer.progress,
          exportStatus: answer,
          ...(finished(answer.status) ? { exportJobId: null } : {}),
        });
      } catch {
        // The next poll asks again.
      }
    },

    async cancelExport() {
      const jobId = get().exportJobId;
      if (!jobId) return;
      try {
        await client.cancelEditorExport(jobId);
        set({ exportJobId: null, exportProgress: 0, exportStatus: null });
      } catch {
        // The job runs on and the panel keeps following it.
      }
    },

    dismissExport() {
      if (get().exportJobId) return;
      set({ exportProgress: 0, exportStatus: null });
    },

    setExportForm(exportForm) {
      set({ exportForm });
    },
  };
}
