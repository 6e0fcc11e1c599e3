// The export screen: render settings, the running render's progress, and the FCPXML and SRT
// files written and read in the page.
import { useEffect, useRef, useState, type ReactNode, type SyntheticEvent } from 'react';
import { showToast } from '../../shell/feedback';
import { takeChosenFile } from '../../shell/media';
import { useUiStore } from '../../shell/stores';
import { localMediaUrl } from '../editorClient';
import type { EditorExportStatus } from '../editorRecords';
import { buildFcpxml, formatSrt, getTotalDuration } from '../model';
import { useEditorStore } from '../store/editorStore';
import { downloadText } from './download';
import {
  exportAudioModes,
  exportEstimate,
  exportFormats,
  exportFrameRates,
  exportOptions,
  exportResolutions,
  finalExportName,
  formatExportClock,
  chosenQuality,
  initialExportForm,
  qualityChange,
  qualityChoices,
  remainingSeconds,
  sanitizeFileStem,
  withFormatExtension,
  type ExportForm,
} from './exportForm';
import styles from './EditorExportPanel.module.css';

const pollMs = 500;

const statusTexts = {
  queued: 'Preparing export...',
  running: 'Rendering video...',
  done: 'Export complete!',
  error: 'Export failed',
} as const;

/** A file without a single cue changes nothing, and says so. */
function importSrtFile(text: string) {
  if (useEditorStore.getState().importSrt(text) === 0) showToast('No subtitles found in that SRT file', 'warning');
}

export function EditorExportPanel() {
  const projectName = useEditorStore((s) => s.projects.find((p) => p.id === s.currentProjectId)?.name);
  const tracks = useEditorStore((s) => s.tracks);
  const clips = useEditorStore((s) => s.clips);
  const subtitles = useEditorStore((s) => s.subtitles);
  const exportJobId = useEditorStore((s) => s.exportJobId);
  const exportStatus = useEditorStore((s) => s.exportStatus);
  const exportProgress = useEditorStore((s) => s.exportProgress);
  // The choices stay in the store for the open project, so the form after an export is the one
  // it was started from; a project opened afresh starts from a new form.
  const kept = useEditorStore((s) => s.exportForm);
  const form = kept ?? initialExportForm(projectName);
  // Local to the panel: a panel opened again during a render shows no ETA rather than a wrong one.
  const [startedAt, setStartedAt] = useState<number | null>(null);
  const [remaining, setRemaining] = useState<number | null>(null);
  const [refusal, setRefusal] = useState<string | null>(null);
  const importInput = useRef<HTMLInputElement>(null);

  const status = exportStatus?.status;
  const active = status === 'queued' || status === 'running';
  useEffect(() => {
    if (!active || !exportJobId) return;
    const timer = setInterval(async () => {
      const editor = useEditorStore.getState();
      await editor.pollExportStatus();
      const progress = useEditorStore.getState().exportProgress;
      setRemaining(startedAt === null ? null : remainingSeconds(progress, (Date.now() - startedAt) / 1000));
    }, pollMs);
    return () => clearInterval(timer);
  }, [active, exportJobId, startedAt]);

  const length = getTotalDuration(clips);
  const change = (changes: Partial<ExportForm>) => {
    const editor = useEditorStore.getState();
    editor.setExportForm({ ...(editor.exportForm ?? initialExportForm(projectName)), ...changes });
  };
  const fileStem = sanitizeFileStem(projectName || 'export');
  const frames = form.format === 'png_sequence';
  const audioOnly = !frames && form.audio === 'audio_only';
  const estimate = exportEstimate(form, length);

  // The field shows the name the export is saved under before it starts.
  const settleName = () => {
    const name = finalExportName(form.fileName, form.format, form.audio);
    if (name !== form.fileName) change({ fileName: name });
    return name;
  };

  const start = () => {
    setStartedAt(Date.now());
    setRemaining(null);
    setRefusal(null);
    const name = settleName();
    void useEditorStore
      .getState()
      .startExport(name || undefined, exportOptions(form))
      .then(setRefusal);
  };

  const exportFcpxml = () => {
    const { width, height } = exportResolutions[form.resolution];
    const xml = buildFcpxml({
      projectName: projectName || 'Untitled',
      fps: form.fps,
      width,
      height,
      tracks,
      clips,
      textOverlays: subtitles,
    });
    downloadText(`${fileStem}.fcpxml`, xml, 'application/xml');
  };

  const backToEdit = () => {
    const editor = useEditorStore.getState();
    editor.dismissExport();
    editor.setEditorMode('edit');
  };

  return (
    <section className={styles.panel} aria-label="Export">
      <h2 className={styles.header}>{active ? 'Exporting...' : 'Export Settings'}</h2>
      {exportStatus ? (
        <Progress status={exportStatus} progress={exportProgress} remaining={status === 'running' ? remaining : null} />
      ) : (
        <div className={styles.form}>
          <Field id="export-format" label="Format">
            <select
              id="export-format"
              value={form.format}
              onChange={(e) => {
                const format = e.target.value as ExportForm['format'];
                change({ format, fileName: withFormatExtension(form.fileName, format, form.audio) });
              }}
            >
              {exportFormats.map((f) => (
                <option key={f.key} value={f.key}>
                  {f.label}
                </option>
              ))}
            </select>
          </Field>
          {!frames && (
            <Field id="export-audio" label="Audio">
              <select
                id="export-audio"
                value={form.audio}
                onChange={(e) => {
                  const audio = e.target.value as ExportForm['audio'];
                  change({ audio, fileName: withFormatExtension(form.fileName, form.format, audio) });
                }}
              >
                {exportAudioModes.map((m) => (
                  <option key={m.key} value={m.key}>
                    {m.label}
                  </option>
                ))}
              </select>
            </Field>
          )}
          {!audioOnly && (
            <>
              <Field id="export-resolution" label="Resolution">
                <select id="export-resolution" value={form.resolution} onChange={(e) => change({ resolution: Number(e.target.value) })}>
                  {exportResolutions.map((r, i) => (
                    <option key={r.label} value={i}>
                      {r.label}
                    </option>
                  ))}
                </select>
              </Field>
              <Field id="export-fps" label="FPS">
                <select id="export-fps" value={form.fps} onChange={(e) => change({ fps: Number(e.target.value) })}>
                  {exportFrameRates.map((fps) => (
                    <option key={fps} value={fps}>
                      {fps}
                    </option>
                  ))}
                </select>
              </Field>
            </>
          )}
          {!frames && !audioOnly && (
            <Field id="export-quality" label="Quality">
              <select id="export-quality" value={chosenQuality(form)} onChange={(e) => change(qualityChange(form.format, e.target.value))}>
                {qualityChoices(form.format).map((q) => (
                  <option key={q.value} value={q.value}>
                    {q.label}
                  </option>
                ))}
              </select>
            </Field>
          )}
          <Field id="export-name" label={frames ? 'Folder Name' : 'Filename'}>
            <input
              id="export-name"
              type="text"
              value={form.fileName}
              placeholder={frames ? 'frames' : 'output.mp4'}
              onChange={(e) => change({ fileName: e.target.value })}
              onBlur={settleName}
            />
          </Field>
          <dl className={styles.readouts}>
            <dt>Duration</dt>
            <dd>{formatExportClock(length)}</dd>
            <dt>{estimate.label}</dt>
            <dd>{estimate.value}</dd>
          </dl>
          {refusal && (
            <p className={styles.error} role="alert">
              {refusal}
            </p>
          )}
        </div>
      )}
      <footer className={styles.footer}>
        {!exportStatus && (
          <>
            <button type="button" className={styles.primary} disabled={length === 0 || form.fileName.trim() === ''} onClick={start}>
              Start Export
            </button>
            <button type="button" disabled={length === 0} title="Export FCPXML for Premiere/DaVinci/FCP" onClick={exportFcpxml}>
              Export FCPXML
            </button>
            <button
              type="button"
              disabled={subtitles.length === 0}
              title="Export subtitles as SRT file"
              onClick={() => downloadText(`${fileStem}.srt`, formatSrt(subtitles), 'text/plain')}
            >
              Export SRT
            </button>
            <button type="button" title="Import SRT subtitle file" onClick={() => importInput.current?.click()}>
              Import SRT
            </button>
            <input
              ref={importInput}
              type="file"
              accept=".srt"
              hidden
              data-testid="srt-file"
              onChange={(e) => takeChosenFile(e.currentTarget, (file) => void file.text().then(importSrtFile))}
            />
          </>
        )}
        {active && (
          <button type="button" onClick={() => void useEditorStore.getState().cancelExport()}>
            Cancel Export
          </button>
        )}
        {exportStatus && !active && (
          <button type="button" onClick={backToEdit}>
            Back to Edit
          </button>
        )}
      </footer>
    </section>
  );
}

function Field({ id, label, children }: { id: string; label: string; children: ReactNode }) {
  return (
    <div className={styles.field}>
      <label htmlFor={id}>{label}</label>
      {children}
    </div>
  );
}

interface ProgressProps {
  status: EditorExportStatus;
  progress: number;
  remaining: number | null;
}

function Progress({ status: { status, error, output }, progress, remaining }: ProgressProps) {
  return (
    <div className={styles.progress} data-status={status}>
      <p>{statusTexts[status]}</p>
      <p>{Math.round(progress)}%</p>
      <div className={styles.track}>
        <div className={styles.bar} style={{ width: `${Math.min(progress, 100)}%` }} />
      </div>
      {remaining !== null && <p>ETA: {formatExportClock(remaining)}</p>}
      {status === 'error' && error && <p className={styles.error}>{error}</p>}
      {status === 'done' && output && <Completion filename={output.filename} folder={output.type === 'folder'} />}
    </div>
  );
}

/** The finished export: its name, a player for it, and the studio's view of the outputs folder
 * (the page cannot open the machine's own file manager). */
function Completion({ filename, folder }: { filename: string; folder: boolean }) {
  const [playing, setPlaying] = useState(false);
  const [unplayable, setUnplayable] = useState(false);
  const url = localMediaUrl(filename);
  const refused = () => setUnplayable(true);
  // A film whose picture the player cannot decode loads as sound alone, with no picture size.
  const noPicture = (e: SyntheticEvent<HTMLVideoElement>) => {
    if (e.currentTarget.videoWidth === 0) refused();
  };
  return (
    <>
      <p>
        Saved as <strong>{folder ? `${filename}/` : filename}</strong>
      </p>
      {playing &&
        (unplayable ? (
          <p className={styles.error} role="alert">
            The studio's player cannot play {filename}: open it from the outputs folder in a desktop video player.
          </p>
        ) : /\.wav$/i.test(filename) ? (
          <audio className={styles.player} src={url} controls autoPlay onError={refused} />
        ) : (
          <video className={styles.player} src={url} controls autoPlay onError={refused} onLoadedMetadata={noPicture} />
        ))}
      <div className={styles.completion}>
        <button
          type="button"
          disabled={folder}
          title={folder ? 'A folder of frames plays nowhere' : undefined}
          onClick={() => setPlaying(true)}
        >
          Open File
        </button>
        <button type="button" onClick={() => useUiStore.getState().setMode('gallery')}>
          Open Folder
        </button>
      </div>
    </>
  );
}
