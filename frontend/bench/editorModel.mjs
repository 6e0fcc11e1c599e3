// Timeline editor model benchmark: a timeline of 2,000 clips on 8 tracks (half of them linked
// picture/sound pairs). Times one move with snapping, one ripple delete, one undo, the auto-save
// body (size and serialisation) and the FCPXML export; medians over RUNS runs.
// Run: node bench/editorModel.mjs [runs]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';
import { build } from 'rolldown';

const RUNS = Number(process.argv[2] ?? process.env.BENCH_RUNS ?? 15);
const TRACKS = 8;
const CLIPS = 2000;

// The model is TypeScript; bundle it once into a temporary module for node.
const out = mkdtempSync(join(tmpdir(), 'editor-model-bench-'));
const file = join(out, 'model.mjs');
await build({
  input: resolve(import.meta.dirname, '../editor/model/index.ts'),
  output: { file, format: 'esm' },
  logLevel: 'silent',
});
const m = await import(pathToFileURL(file).href);
rmSync(out, { recursive: true, force: true });

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const mid = Math.floor(s.length / 2);
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
};

function bigTimeline() {
  const tracks = ['V4', 'V3', 'V2', 'V1', 'A1', 'A2', 'A3', 'A4'].map((id) => m.makeTrack(id, id[0] === 'A' ? 'audio' : 'video'));
  const perTrack = CLIPS / TRACKS;
  const clips = [];
  for (let t = 0; t < TRACKS; t++) {
    for (let i = 0; i < perTrack; i++) {
      clips.push({
        ...m.newClipValues(),
        id: `c${t}-${i}`,
        assetId: `asset-${i % 40}`,
        sourcePath: `C:\\Users\\me\\generations\\shot ${i % 40}.mp4`,
        type: tracks[t].kind === 'audio' ? 'audio' : 'video',
        trackIndex: t,
        startTime: i * 2,
        duration: 2,
      });
    }
  }
  // V1 and A1 clips are picture/sound pairs, as placing a video makes them.
  for (let i = 0; i < perTrack; i++) {
    clips[3 * perTrack + i].linkedClipIds = [`c4-${i}`];
    clips[4 * perTrack + i].linkedClipIds = [`c3-${i}`];
  }
  const assets = Array.from({ length: 40 }, (_, i) => ({
    id: `asset-${i}`,
    createdAt: 0,
    type: 'video',
    path: `C:\\Users\\me\\generations\\shot ${i}.mp4`,
    url: '',
    name: `shot ${i}.mp4`,
    duration: 8,
    width: 1920,
    height: 1080,
    source_component: '',
  }));
  const subtitles = Array.from({ length: 200 }, (_, i) => ({
    id: `s${i}`,
    start: i * 2,
    end: i * 2 + 1.5,
    text: `Line ${i}\nsecond line`,
  }));
  return { tracks, clips, assets, subtitles, selectedClipIds: new Set(), inspectedClipId: null };
}

const figures = { move: [], ripple: [], undo: [], saveBody: [], fcpxml: [] };
let bodyBytes = 0;
for (let run = 0; run < RUNS; run++) {
  const s = bigTimeline();
  const parts = { ...s, subtitleStyle: { ...m.defaultSubtitleStyle }, duckingSettings: { ...m.defaultDuckingSettings } };

  let t0 = performance.now();
  const target = m.snapToEdge(401.1, { enabled: true, playhead: 0, clips: s.clips, inPoint: null, outPoint: null });
  const moved = m.moveClip(s, 'c3-100', target, 2);
  figures.move.push(performance.now() - t0);

  const history = m.pushUndo(m.emptyHistory(), s);
  t0 = performance.now();
  const rippled = m.rippleDelete(moved, ['c3-10']);
  figures.ripple.push(performance.now() - t0);

  t0 = performance.now();
  m.undo(rippled, history);
  figures.undo.push(performance.now() - t0);

  t0 = performance.now();
  const body = JSON.stringify({ data: m.buildProjectDocument(parts) });
  figures.saveBody.push(performance.now() - t0);
  bodyBytes = Buffer.byteLength(body);

  t0 = performance.now();
  m.buildFcpxml({ projectName: 'Bench', fps: 30, width: 1920, height: 1080, tracks: s.tracks, clips: s.clips, textOverlays: s.subtitles });
  figures.fcpxml.push(performance.now() - t0);
}

const report = (label, xs) =>
  console.log(
    `${label}: median ${median(xs).toFixed(3)} ms (min ${Math.min(...xs).toFixed(3)}, max ${Math.max(...xs).toFixed(3)}, ${xs.length} runs)`,
  );
console.log(`timeline: ${CLIPS} clips on ${TRACKS} tracks, 200 subtitles`);
report('move with snapping', figures.move);
report('ripple delete', figures.ripple);
report('undo', figures.undo);
report('auto-save body serialisation', figures.saveBody);
console.log(`auto-save body size: ${bodyBytes} bytes (${(bodyBytes / 1024).toFixed(1)} KiB)`);
report('FCPXML export', figures.fcpxml);
