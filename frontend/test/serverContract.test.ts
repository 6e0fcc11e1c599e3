// @vitest-environment node
// The page's requests, built from its own option tables and body builders and sent by its
// own client, against a real pelmar: a choice the page offers that the server refuses, or a
// ratio the server lists that the page cannot choose, fails here.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { characterAngleOptions } from '../canvas/saveCharacter';
import { buildEditJob, buildVideoJob, modelChoice, type AnimateChoices } from '../composers/animate/animateJob';
import { generationsPath } from '../shell/media';
import { cameraAngles, cameraMovements, imageAspectRatios, videoAspectRatios, videoDurations } from '../composers/composerOptions';
import { buildImageJob, modelDefaultStyle, type ImagineChoices } from '../composers/imagine/imagineJob';
import { seedOutputs, silentWav, smallMp4, solidPng } from '../e2e/fixtureFiles';
import { createRetouchStore } from '../retouch';
import { parseCubeLut, REFRAME_ASPECT_ORDER, reframeTargetSize } from '../retouch/model';
import { createCharacterFromImage } from '../characters';
import { HOOK_MS, JOB_MS, LIVE_TEST_MS, waitUntil } from './deadlines';
import * as storyboard from '../storyboard/storyboardClient';
import { takesTooltip } from '../storyboard/model/shotCard';
import { startLivePelmar, type LivePelmar } from './livePelmar';
import { LANGUAGES } from '../shell/i18n/loaders';
import { SETTING_DEFAULTS } from '../shell/stores/settingsStore';
import * as client from '../shell/api/client';
import { shownName } from '../shell/api/uploadNames';
import { API_BASE, FISKAREL_API_BASE } from '../shell/api/config';
import { createHttp } from '../shell/api/http';
import { buildProjectDocument, buildRenderManifest, defaultDuckingSettings, readStoredDocument } from '../editor/model';
import { defaultSubtitleStyle } from '../editor/model/defaults';
import { A1, V1, V2, clip, timeline } from '../editor/model/testing/fixtures';
import type { ImageJob, QueueItem } from '../shell/api/types';

const PICKED_IMAGE = 'img_contract_1.png';
const PICKED_VIDEO = 'vid_contract_1.mp4';
const PICKED_AUDIO = 'aud_contract_1.wav';

let server: LivePelmar;

beforeAll(async () => {
  server = await startLivePelmar({
    // A slow worker: each job is only accepted and then cancelled, never run.
    stepSeconds: 2,
    seed: (dir) =>
      seedOutputs(dir, [
        { filename: PICKED_IMAGE, type: 'image', mode: 'image' },
        { filename: PICKED_VIDEO, type: 'video', mode: 'video' },
        { filename: PICKED_AUDIO, type: 'audio', mode: 'harnoval', submode: 'music' },
      ]),
  });
  vi.stubGlobal('fetch', server.fetch);
});

afterAll(async () => {
  vi.unstubAllGlobals();
  await server?.stop();
});

/** The job was taken (a refusal names the body); it is dropped again so the queue stays short. */
async function accepted<B, T extends { id?: string }>(send: (body: B) => Promise<T>, body: B): Promise<T> {
  const item = await send(body).catch((err: Error) => {
    throw new Error(`${JSON.stringify(body)} was refused: ${err.message}`);
  });
  if (item.id) await client.cancelQueueItem(item.id).catch(() => undefined);
  return item;
}

/** A job's answer when it reaches the queue only by the event stream: the newest item. */
async function newestJob(): Promise<QueueItem> {
  const items = await client.fetchQueue();
  const item = items[items.length - 1];
  await client.cancelQueueItem(item.id).catch(() => undefined);
  return item;
}

const blob = (bytes: Buffer, type: string) => new Blob([new Uint8Array(bytes)], { type });
const png = (w: number, h: number) => blob(solidPng(w, h, [60, 120, 180]), 'image/png');
const ratioKeys = new Set([...imageAspectRatios, ...videoAspectRatios]);

describe('start load and catalogues', () => {
  it('lists exactly the ratios the sliders offer, and the styles each model falls back to', async () => {
    const ratios = await client.fetchAspectRatios();
    expect(new Set(ratios.map((r) => r.key))).toEqual(ratioKeys);
    expect(ratioKeys).toContain(SETTING_DEFAULTS.defaultAspectRatio);

    const models = await client.fetchImageModels();
    expect(models.map((m) => m.key)).toContain(SETTING_DEFAULTS.imageModel);
    for (const model of [...models.map((m) => m.key), undefined]) {
      const { styles } = await client.fetchStyles(model);
      expect(
        styles.map((s) => s.key),
        `styles of ${model ?? 'no model'}`,
      ).toContain(modelDefaultStyle(model ?? ''));
    }
    // A model stored by another install still loads a style list.
    expect((await client.fetchStyles('flux-legacy')).styles.length).toBeGreaterThan(0);
  });
});

describe('Imagine jobs', () => {
  const base: ImagineChoices = {
    prompt: 'a lighthouse at dusk',
    styleKey: SETTING_DEFAULTS.defaultStyle,
    aspectRatio: SETTING_DEFAULTS.defaultAspectRatio,
    seedText: '42',
    cameraAngle: 'default',
    model: SETTING_DEFAULTS.imageModel,
    characterIds: [],
  };
  // The submit hook adds these two to the panel's body.
  const submitted = (c: ImagineChoices, language = SETTING_DEFAULTS.language): ImageJob => ({
    ...buildImageJob(c),
    enhance: SETTING_DEFAULTS.enhancePrompt,
    language,
  });

  it('takes every ratio, camera angle and language the panel offers', async () => {
    const bodies = [
      ...imageAspectRatios.map((aspectRatio) => submitted({ ...base, aspectRatio })),
      ...cameraAngles.map((a) => submitted({ ...base, cameraAngle: a.value })),
      ...LANGUAGES.map((language) => submitted(base, language)),
    ];
    for (const body of bodies) {
      const item = await accepted(client.queueImage, body);
      expect(item.aspect_ratio, JSON.stringify(body)).toBe(body.aspect_ratio);
    }
  });

  it("takes every model the server lists, with that model's own default style", async () => {
    for (const { key } of await client.fetchImageModels()) {
      const item = await accepted(client.queueImage, submitted({ ...base, model: key, styleKey: modelDefaultStyle(key) }));
      expect(item.style).toBe(modelDefaultStyle(key));
    }
  });
});

describe('Animate jobs', () => {
  const base: AnimateChoices = {
    pipeline: 't2v',
    prompt: 'fog rolls over the harbour',
    firstFrame: null,
    lastFrame: null,
    audio: null,
    sourceVideo: null,
    cameraMovement: '',
    seedText: '',
    enhance: SETTING_DEFAULTS.enhancePrompt,
    duration: videoDurations[0],
    aspectRatio: videoAspectRatios[0],
    modelChoice: modelChoice(SETTING_DEFAULTS.videoMode),
  };

  it('text to video takes every ratio, length and camera movement', async () => {
    const choices: AnimateChoices[] = [
      ...videoAspectRatios.map((aspectRatio) => ({ ...base, aspectRatio })),
      ...videoDurations.map((duration) => ({ ...base, duration })),
      ...cameraMovements.map((m) => ({ ...base, cameraMovement: m.value })),
      { ...base, modelChoice: modelChoice('best') },
    ];
    for (const c of choices) {
      const body = buildVideoJob(c);
      const item = await accepted(client.queueVideo, body);
      expect(item.aspect_ratio, JSON.stringify(body)).toBe(c.aspectRatio);
    }
  });

  it('image and audio pipelines take uploaded and picked frames; without a ratio the frame sets it', async () => {
    const upload = await client.uploadImage(png(36, 64));
    const audio = await client.uploadAudio(blob(silentWav(), 'audio/wav'));
    const portrait = { uploadId: upload.upload_id, previewUrl: '' };
    const picked = { filename: PICKED_IMAGE, previewUrl: '' };
    const cases: [AnimateChoices, string][] = [
      [{ ...base, pipeline: 'i2v', firstFrame: portrait, lastFrame: picked }, '9:16'],
      [{ ...base, pipeline: 'i2v', firstFrame: picked }, '1:1'],
      [
        { ...base, pipeline: 'a2v', audio: { name: 'a.wav', uploadId: audio.upload_id, fromGallery: false, previewUrl: '' } },
        base.aspectRatio,
      ],
      [
        { ...base, pipeline: 'a2v', firstFrame: portrait, audio: { name: PICKED_AUDIO, uploadId: '', fromGallery: true, previewUrl: '' } },
        '9:16',
      ],
    ];
    for (const [c, ratio] of cases) {
      const body = buildVideoJob(c);
      const item = await accepted(client.queueVideo, body);
      expect(item.aspect_ratio, JSON.stringify(body)).toBe(ratio);
      expect(ratioKeys).toContain(item.aspect_ratio);
    }
  });

  it('the edit and face-swap pipelines take an uploaded or a picked video', async () => {
    const uploaded = await client.uploadVideo(new File([blob(smallMp4(server.dataDir), 'video/mp4')], 'My holiday.mp4'));
    expect(uploaded.filename).toMatch(/^up_[0-9a-f]+\.mp4$/);
    expect(shownName(uploaded.filename)).toBe('My holiday.mp4');
    const reference = await client.uploadImage(png(32, 32));
    for (const video of [
      { path: uploaded.path, filename: uploaded.filename },
      { path: generationsPath(PICKED_VIDEO), filename: PICKED_VIDEO },
    ]) {
      await client.queueLofteEdit(buildEditJob(video, 'make it snow', { path: reference.path, previewUrl: '' }, '7'));
      expect((await newestJob()).mode).toBe('lofte_edit');

      const retouch = createRetouchStore();
      retouch.setState({
        faceSwapVideoPath: video.path,
        faceSwapSourceImage: `data:image/png;base64,${solidPng(32, 32, [200, 150, 120]).toString('base64')}`,
        faceSwapSwapAll: true,
      });
      await retouch.getState().submitVideoFaceSwap();
      expect(retouch.getState().faceSwapError).toBeNull();
      expect((await newestJob()).mode).toBe('video');
    }
  });
});

describe('gallery and canvas', () => {
  it("serves outputs by their address, tells a video's length, and saves a picture at every character angle", async () => {
    expect((await fetch(client.outputUrl(PICKED_IMAGE))).status).toBe(200);
    expect((await client.fetchVideoInfo(PICKED_VIDEO)).duration).toBeGreaterThan(0);
    const picture = solidPng(32, 32, [10, 200, 90]).toString('base64');
    for (const { shot } of characterAngleOptions) {
      await expect(createCharacterFromImage(picture, undefined, shot)).resolves.toBeDefined();
    }
  });
});

describe('timeline editor', () => {
  const editor = createHttp(FISKAREL_API_BASE);
  interface Media {
    path: string;
    name: string;
  }
  interface Status {
    job_id: string;
    status: string;
    progress: number;
    error: string | null;
  }

  async function editorTimeline() {
    const { media } = await editor.get<{ media: Media[] }>('/media');
    const source = (name: string) => media.find((m) => m.name === name)!.path;
    return timeline([
      clip('a', V1, 0, 0.5, { sourcePath: source(PICKED_VIDEO), transitionOut: { type: 'dip-to-black', duration: 0.2 } }),
      clip('b', V1, 0.5, 0.5, { sourcePath: source(PICKED_IMAGE), type: 'image', lut: 'warm_sunset' }),
      clip('title', V2, 0, 1, { type: 'text', sourcePath: '' }),
      clip('bed', A1, 0, 1, { sourcePath: source(PICKED_AUDIO) }),
    ]);
  }

  it('keeps the document the page saves, and gives its clips their timeline ends', async () => {
    const s = await editorTimeline();
    const parts = { ...s, subtitleStyle: { ...defaultSubtitleStyle }, duckingSettings: { ...defaultDuckingSettings } };
    const project = await editor.sendJson<{ id: string }>('POST', '/projects', { name: 'Untitled', data: null });
    await editor.sendJson('PUT', `/projects/${encodeURIComponent(project.id)}`, { data: buildProjectDocument(parts) });
    const stored = await editor.get<{ data: { clips: { timeline_end: number }[] } }>(`/projects/${encodeURIComponent(project.id)}`);
    expect(stored.data.clips.map((c) => c.timeline_end)).toEqual([0.5, 1, 1, 1]);
    expect(readStoredDocument(stored, defaultSubtitleStyle).clips.map(({ id, startTime }) => [id, startTime])).toEqual(
      s.clips.map(({ id, startTime }) => [id, startTime]),
    );
  });

  it('renders the manifest the page builds', { timeout: LIVE_TEST_MS }, async () => {
    const s = await editorTimeline();
    const manifest = buildRenderManifest(
      { ...s, duckingSettings: { ...defaultDuckingSettings } },
      { codec: 'libx264', crf: 28, preset: 'ultrafast', width: 160, height: 120, fps: 24 },
    );
    const started = await editor.sendJson<Status>('POST', '/export', { manifest, output_path: 'contract_film.mp4' });
    expect(['queued', 'running']).toContain(started.status);
    const status = await waitUntil(
      'the render ends',
      async () => {
        const now = await editor.get<Status>(`/export/${encodeURIComponent(started.job_id)}`);
        return ['done', 'error'].includes(now.status) ? now : undefined;
      },
      LIVE_TEST_MS,
    );
    expect(status).toMatchObject({ status: 'done', progress: 100 });
  });
});

describe('retouch', () => {
  /** Width and height from a PNG's header. */
  const pngSize = (b64: string) => {
    const bytes = Buffer.from(b64, 'base64');
    return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
  };

  it("every look-up table the server lists reads with the page's reader", async () => {
    const { luts } = (await (await fetch(`${API_BASE}/brisquel/luts`)).json()) as { luts: { key: string; label: string }[] };
    expect(luts.length).toBeGreaterThan(0);
    const sizes = new Set<number>();
    for (const { key } of luts) {
      const answer = await fetch(`${API_BASE}/brisquel/luts/${encodeURIComponent(key)}`);
      expect(answer.status, key).toBe(200);
      sizes.add(parseCubeLut(await answer.text()).size);
    }
    expect([...sizes].sort()).toEqual([17, 33]);
  });

  // Eleven ffmpeg runs in a row: room for a small machine running every suite at once.
  it('a reframe answers the size the page previews for every aspect it offers', { timeout: LIVE_TEST_MS }, async () => {
    const image = solidPng(40, 30, [90, 60, 30]).toString('base64');
    for (const aspect of REFRAME_ASPECT_ORDER) {
      const answer = await client.postBrisquelReframe({
        image_b64: image,
        target_ar: aspect,
        offset_x: 0,
        offset_y: 0,
        prompt: '',
        seed: 1,
        model: 'quality',
      });
      const { width, height } = reframeTargetSize(aspect);
      expect(pngSize(answer.result_b64), aspect).toEqual({ width, height });
    }
  });
});

describe('storyboard takes', () => {
  // The shot's jobs must run here, so this area has a server of its own with a quick worker.
  let shots: LivePelmar;
  beforeAll(async () => {
    shots = await startLivePelmar();
    vi.stubGlobal('fetch', shots.fetch);
  }, HOOK_MS);
  afterAll(async () => {
    vi.stubGlobal('fetch', server.fetch);
    await shots?.stop();
  });

  /** Starts a shot job and waits until the shot's current picture or video is a new one. */
  async function newTake(id: string, key: 'image_url' | 'video_url', start: () => Promise<unknown>) {
    const before = (await storyboard.fetchOrbekProject(id)).shots?.[0]?.[key];
    await start();
    return waitUntil(
      `a new ${key}`,
      async () => {
        const now = (await storyboard.fetchOrbekProject(id)).shots?.[0]?.[key];
        return now && now !== before ? now : undefined;
      },
      JOB_MS,
    );
  }

  it.each([
    {
      kind: 'pictures',
      key: 'image_url' as const,
      make: (id: string) => storyboard.postOrbekShotRegenerate(id, 1),
      list: async (id: string) => (await storyboard.fetchOrbekImageTakes(id, 1)).map((t) => t.image_url),
    },
    {
      kind: 'videos',
      key: 'video_url' as const,
      make: (id: string) => storyboard.postOrbekVideos(id, [1]),
      list: async (id: string) => (await storyboard.fetchOrbekVideoTakes(id, 1)).map((t) => t.video_url),
    },
  ])('the $kind takes list the earlier ones only, and the card counts those', { timeout: LIVE_TEST_MS }, async ({ key, make, list }) => {
    const { id } = await storyboard.postOrbekProject('', '', 'manual');
    await storyboard.postOrbekShot(id, 0, 'a harbour at dawn');
    if (key === 'video_url') await newTake(id, 'image_url', () => storyboard.postOrbekShotRegenerate(id, 1));

    const first = await newTake(id, key, () => make(id));
    expect(await list(id)).toEqual([]);
    expect(takesTooltip((await list(id)).length)).toBe('0 previous takes');

    const second = await newTake(id, key, () => make(id));
    const earlier = await list(id);
    expect(earlier).toEqual([first]);
    expect(earlier).not.toContain(second);
    expect(takesTooltip(earlier.length)).toBe('1 previous take');
  });
});
