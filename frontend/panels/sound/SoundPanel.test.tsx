import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastHost } from '../../shell/feedback';
import { useQueueStore } from '../../shell/stores';
import { installFakeServer, type Answer, type FakeServer } from '../../test/fakeServer';
import { SoundPanel } from './SoundPanel';
import { useSoundStore } from './soundStore';

const ALL_MODELS = { ace_step_sft: true, ace_step_base: true, ace_step_lm: true, hunyuan_foley: true, qwen_tts: true };
const VIDEOS = [
  { filename: 'long.mp4', type: 'video' },
  { filename: 'short.mp4', type: 'video' },
];
const queued = (mode: string) => ({ json: { id: `job-${mode}`, mode: 'harnoval', status: 'pending' } });

let net: FakeServer;
function serve(over: Record<string, Answer> = {}) {
  net = installFakeServer({
    'GET /api/harnoval/music/genres': { json: { genres: [{ key: 'folk', name: 'Folk' }] } },
    'GET /api/harnoval/music/languages': { json: { languages: [{ code: 'en', name: 'English' }] } },
    'GET /api/harnoval/models': { json: ALL_MODELS },
    'GET /api/harnoval/voice/speakers': {
      json: {
        speakers: [{ id: 'Ryan', name: 'Ryan' }],
        languages: [{ code: 'English', name: 'English' }],
        saved_voices: [{ id: 'v1', name: 'Me', type: 'clone', reference_audio_path: 'voices/v1.wav', reference_transcript: '' }],
      },
    },
    'GET /api/video-info': (r) => ({ json: { duration: r.query.get('path') === 'long.mp4' ? 20 : 8 } }),
    'POST /api/harnoval/music/generate': queued('music'),
    'POST /api/harnoval/voice/generate': queued('voice'),
    'POST /api/harnoval/foley/generate': queued('foley'),
    'POST /api/harnoval/voice/upload-reference': { json: { path: 'uploads/ref.webm' } },
    ...over,
  });
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  useQueueStore.setState({ items: [], outputs: VIDEOS as never });
  serve();
});

const mount = async () => {
  render(
    <>
      <ToastHost />
      <SoundPanel />
    </>,
  );
  await waitFor(() => expect(useSoundStore.getState().modelStatus.ace_step_sft).toBe(true));
};
const bodies = (path: string) => net.sent('POST', path).map((r) => r.body);
const generate = (name: RegExp) => screen.getByRole('button', { name });

describe('music', () => {
  it('is refused without the model, yet Ctrl+Enter says which model is missing', async () => {
    serve({ 'GET /api/harnoval/models': { json: { ...ALL_MODELS, ace_step_sft: false } } });
    render(
      <>
        <ToastHost />
        <SoundPanel />
      </>,
    );
    await waitFor(() => expect(net.sent('GET', '/api/harnoval/models')).toHaveLength(1));
    useSoundStore.setState({ prompt: 'lofi beat' });
    expect(generate(/Generate Music/)).toBeDisabled();
    fireEvent.keyDown(screen.getByLabelText('Music description'), { key: 'Enter', ctrlKey: true });
    expect(await screen.findByText('ACE-Step SFT model not found. Download from HuggingFace first.')).toBeInTheDocument();
    expect(bodies('/api/harnoval/music/generate')).toEqual([]);
  });

  it('queues with lyrics, lists the answer at once and keeps the form', async () => {
    await mount();
    await userEvent.type(screen.getByLabelText('Music description'), 'lofi beat');
    await userEvent.click(screen.getByRole('button', { name: 'Add lyrics' }));
    await userEvent.type(screen.getByLabelText('Lyrics'), '[[Verse 1]');
    await userEvent.click(generate(/Generate Music/));
    expect(await screen.findByText('Music generation queued')).toBeInTheDocument();
    expect(bodies('/api/harnoval/music/generate')).toEqual([
      expect.objectContaining({ prompt: 'lofi beat', lyrics: '[Verse 1]', music_mode: 'generate' }),
    ]);
    expect(useQueueStore.getState().items.map((i) => i.id)).toEqual(['job-music']);
    expect(screen.getByLabelText('Music description')).toHaveValue('lofi beat');
  });

  it('clearing the reference track of a cover goes back to "generate"', async () => {
    useSoundStore.setState({ referenceAudioPath: 'generations/a.wav', referenceAudioName: 'a.wav', musicMode: 'cover' });
    await mount();
    await userEvent.click(screen.getByRole('button', { name: 'Start from an existing track' }));
    await userEvent.click(screen.getByRole('button', { name: 'Clear' }));
    expect(useSoundStore.getState()).toMatchObject({ musicMode: 'generate', referenceAudioPath: null });
  });

  it('clears the busy flag after a refused job and keeps the text', async () => {
    serve({ 'POST /api/harnoval/music/generate': { status: 500, json: { detail: 'boom' } } });
    await mount();
    await userEvent.type(screen.getByLabelText('Music description'), 'lofi');
    await userEvent.click(generate(/Generate Music/));
    await waitFor(() => expect(generate(/Generate Music/)).toBeEnabled());
    expect(screen.getByLabelText('Music description')).toHaveValue('lofi');
  });
});

describe('voice', () => {
  it("a refused voice recording says what to change in the refusal's own words", async () => {
    const reason = 'voice.wav is not an audio file the studio reads: WAV, MP3, FLAC, OGG, M4A or WebM';
    serve({ 'POST /api/harnoval/voice/upload-reference': { status: 400, json: { detail: reason } } });
    useSoundStore.setState({ subMode: 'voice', voiceMode: 'clone' });
    await mount();
    await userEvent.upload(screen.getByTestId('voice-reference-file'), new File(['fake'], 'voice.wav', { type: 'audio/wav' }));
    expect(await screen.findByText(reason)).toBeInTheDocument();
    expect(useSoundStore.getState().voiceReferenceAudioPath).toBeFalsy();
  });

  it('sends the speaker the select shows when the default is not listed', async () => {
    useSoundStore.setState({ subMode: 'voice', voiceText: 'Hello' });
    await mount();
    await waitFor(() => expect(screen.getByLabelText('Voice')).toHaveValue('Ryan'));
    await userEvent.click(generate(/Generate Voice/));
    await screen.findByText('Voice generation queued');
    expect(bodies('/api/harnoval/voice/generate')).toEqual([expect.objectContaining({ speaker: 'Ryan', voice_mode: 'preset' })]);
  });

  it('renames and deletes a saved voice on the server and in the list', async () => {
    serve({ 'PATCH /api/harnoval/voice/saved/v1': { json: {} }, 'DELETE /api/harnoval/voice/saved/v1': { json: {} } });
    useSoundStore.setState({ subMode: 'voice' });
    await mount();
    const list = await screen.findByTestId('saved-voices');
    await userEvent.click(within(list).getByRole('button', { name: 'Rename' }));
    await userEvent.clear(within(list).getByLabelText('Voice name'));
    await userEvent.type(within(list).getByLabelText('Voice name'), 'Narrator{Enter}');
    await waitFor(() => expect(useSoundStore.getState().savedVoices[0].name).toBe('Narrator'));
    expect(net.sent('PATCH', '/api/harnoval/voice/saved/v1')[0].body).toEqual({ name: 'Narrator' });
    await userEvent.click(within(list).getByRole('button', { name: 'Delete' }));
    expect(await screen.findByText('Voice deleted')).toBeInTheDocument();
    expect(useSoundStore.getState().savedVoices).toEqual([]);
  });
});

describe('video to audio', () => {
  it('takes a hand-over while open, and the same video again after another was picked', async () => {
    useSoundStore.setState({ subMode: 'foley' });
    await mount();
    const selected = () => screen.getAllByRole('button', { pressed: true }).map((b) => b.title);
    act(() => useSoundStore.getState().setFoleyVideo('generations/long.mp4', 'long.mp4'));
    expect(selected()).toEqual(['long.mp4']);
    expect(useSoundStore.getState().foleyVideoPath).toBeNull();
    await userEvent.click(screen.getByTitle('short.mp4'));
    act(() => useSoundStore.getState().setFoleyVideo('generations/long.mp4', 'long.mp4'));
    expect(selected()).toEqual(['long.mp4']);
  });

  it('opens the trim dialog for a long video instead of queuing, then queues the trim', async () => {
    useSoundStore.setState({ subMode: 'foley', foleyVideoPath: 'generations/long.mp4', foleyVideoName: 'long.mp4' });
    await mount();
    await userEvent.click(generate(/Generate Audio/));
    const dialog = await screen.findByRole('dialog', { name: 'Trim for Audio Generation' });
    expect(bodies('/api/harnoval/foley/generate')).toEqual([]);
    await userEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    expect(screen.getByTestId('trim-row')).toHaveTextContent('0.0s — 15.0s');
    await userEvent.click(generate(/Generate Audio/));
    await screen.findByText('Video-to-audio generation queued');
    expect(bodies('/api/harnoval/foley/generate')).toEqual([
      { video_path: 'generations/long.mp4', guidance_scale: 4.5, num_steps: 100, trim_start: 0, trim_end: 15 },
    ]);
  });

  it('queues without a trim when the length check fails', async () => {
    serve({ 'GET /api/video-info': { status: 500, json: { detail: 'ffprobe failed' } } });
    useSoundStore.setState({ subMode: 'foley', foleyVideoPath: 'generations/long.mp4', foleyVideoName: 'long.mp4' });
    await mount();
    await userEvent.click(generate(/Generate Audio/));
    await screen.findByText('Video-to-audio generation queued');
    expect(bodies('/api/harnoval/foley/generate')).toEqual([{ video_path: 'generations/long.mp4', guidance_scale: 4.5, num_steps: 100 }]);
  });

  it('asks for a video first', async () => {
    useSoundStore.setState({ subMode: 'foley' });
    await mount();
    await userEvent.click(generate(/Generate Audio/));
    expect(await screen.findByText('Select or upload a video first')).toBeInTheDocument();
  });
});

it('keeps the form across leaving and coming back', async () => {
  const first = render(<SoundPanel />);
  await userEvent.type(screen.getByLabelText('Music description'), 'rain on a roof');
  first.unmount();
  render(<SoundPanel />);
  expect(screen.getByLabelText('Music description')).toHaveValue('rain on a roof');
});
