// Timeline editor store benchmark: the same 2,000 clips on 8 tracks as bench/editorModel.mjs,
// driven through the store's actions, so each figure includes what the store adds (the undo
// snapshot, the dirty mark, the timer restart). Times one move with snapping, one ripple
// delete, one undo, and one save (body built and serialised by the client's own request);
// medians over RUNS runs. The reference, run by run on the same document: the model's own move
// and ripple delete, which the store's actions wrap.
// Run: node bench/editorStore.mjs [runs]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';
import { build } from 'rolldown';

const RUNS = Number(process.argv[2] ?? process.env.BENCH_RUNS ?? 15);
const TRACKS = 8;
const CLIPS = 2000;

const out = mkdtempSync(join(tmpdir(), 'editor-store-bench-'));
const bundle = async (entry, name) => {
  const file = join(out, name);
  await build({ input: resolve(import.meta.dirname, entry), output: { file, format: 'esm' }, logLevel: 'silent' });
  return import(pathToFileURL(file).href);
};
const { createEditorStore } = await bundle('../editor/store/editorStore.ts', 'store.mjs');
const m = await bundle('../editor/model/index.ts', 'model.mjs');
rmSync(out, { recursive: true, force: true });

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const mid = Math.floor(s.length / 2);
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
};

function bigDocument() {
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
  for (let i = 0; i < perTrack; i++) {
    clips[3 * perTrack + i].linkedClipIds = [`c4-${i}`];
    clips[4 * perTrack + i].linkedClipIds = [`c3-${i}`];
  }
  const subtitles = Array.from({ length: 200 }, (_, i) => ({ id: `s${i}`, start: i * 2, end: i * 2 + 1.5, text: `Line ${i}` }));
  return { tracks, clips, subtitles };
}

// A client that answers at once; the save's cost is the body the real client would send.
let bodyBytes = 0;
const client = {
  async updateEditorProject(id, name, data) {
    bodyBytes = Buffer.byteLength(JSON.stringify({ data }));
    return { id, name: name ?? 'Bench', updated_at: '2026-01-01T00:00:00Z' };
  },
};
// No timers: the benchmark calls the save itself.
const timers = { setTimer: () => 0, clearTimer: () => undefined };

const figures = { move: [], ripple: [], undo: [], save: [], modelMove: [], modelRipple: [] };
for (let run = 0; run < RUNS; run++) {
  const doc = bigDocument();
  let t0 = performance.now();
  const target = m.snapToEdge(401.1, { enabled: true, playhead: 0, clips: doc.clips, inPoint: null, outPoint: null });
  const moved = m.moveClip(doc, 'c3-100', target, 2);
  figures.modelMove.push(performance.now() - t0);
  t0 = performance.now();
  m.rippleDelete(moved, ['c3-10']);
  figures.modelRipple.push(performance.now() - t0);

  const { store } = createEditorStore({ client, timers });
  store.setState({ ...bigDocument(), currentProjectId: 'bench' });
  const s = () => store.getState();

  t0 = performance.now();
  s().pushUndo();
  s().moveClip('c3-100', s().snapToEdge(401.1), 2);
  figures.move.push(performance.now() - t0);

  t0 = performance.now();
  s().rippleDelete(['c3-10']);
  figures.ripple.push(performance.now() - t0);

  t0 = performance.now();
  s().undo();
  figures.undo.push(performance.now() - t0);

  t0 = performance.now();
  await s().saveProject();
  figures.save.push(performance.now() - t0);
}

const report = (label, xs) =>
  console.log(
    `${label}: median ${median(xs).toFixed(3)} ms (min ${Math.min(...xs).toFixed(3)}, max ${Math.max(...xs).toFixed(3)}, ${xs.length} runs)`,
  );
console.log(`store: ${CLIPS} clips on ${TRACKS} tracks, 200 subtitles`);
report('move with snapping (snapshot taken first, as a drag does)', figures.move);
report('ripple delete (with its snapshot)', figures.ripple);
report('undo', figures.undo);
report('save (document built and serialised)', figures.save);
console.log(`save body size: ${bodyBytes} bytes (${(bodyBytes / 1024).toFixed(1)} KiB)`);
const against = (label, store, model) =>
  `${label} ${median(store).toFixed(3)} vs ${median(model).toFixed(3)} ms, ratio ${(median(store) / median(model)).toFixed(2)}x`;
console.log(
  `store's actions against the model's own operations (${RUNS} interleaved runs, medians): ` +
    `${against('move with snapping', figures.move, figures.modelMove)}; ${against('ripple delete', figures.ripple, figures.modelRipple)}`,
);
