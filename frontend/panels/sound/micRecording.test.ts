import { describe, expect, it, vi } from 'vitest';
import { startMicRecording, type MicPorts, type RecorderLike } from './micRecording';

/** A recorder that delivers the slices it is given only when the test says so. */
function fakeMic(options: { refuse?: boolean } = {}) {
  const track = { stop: vi.fn() };
  const stream = { getTracks: () => [track] } as unknown as MediaStream;
  let recorder!: RecorderLike & { emit(data: Blob): void; finish(): void };
  const ports: MicPorts = {
    openMicrophone: () => (options.refuse ? Promise.reject(new Error('NotAllowedError')) : Promise.resolve(stream)),
    createRecorder: () => {
      recorder = {
        state: 'recording',
        ondataavailable: null,
        onstop: null,
        start: vi.fn(),
        stop() {
          (this as { state: string }).state = 'inactive';
        },
        emit(data) {
          this.ondataavailable?.({ data });
        },
        finish() {
          this.onstop?.();
        },
      };
      return recorder;
    },
    now: () => 1234,
  };
  return { ports, track, recorder: () => recorder };
}

describe('microphone recording', () => {
  it('keeps a short recording whose only slice arrives after stop', async () => {
    const mic = fakeMic();
    const onFile = vi.fn();
    const rec = await startMicRecording(mic.ports, onFile);
    expect(mic.recorder().start).toHaveBeenCalledWith(250);
    rec.stop();
    mic.recorder().emit(new Blob(['voice']));
    mic.recorder().finish();
    expect(onFile).toHaveBeenCalledTimes(1);
    expect(onFile.mock.calls[0][0]).toMatchObject({ name: 'mic_1234.webm', type: 'audio/webm' });
    expect(mic.track.stop).toHaveBeenCalled();
  });

  it.each([
    [
      'no data at all',
      (m: ReturnType<typeof fakeMic>, rec: { stop(): void; discard(): void }) => {
        rec.stop();
        m.recorder().finish();
      },
    ],
    [
      'discarded on unmount',
      (m: ReturnType<typeof fakeMic>, rec: { stop(): void; discard(): void }) => {
        m.recorder().emit(new Blob(['voice']));
        rec.discard();
        m.recorder().finish();
      },
    ],
  ])('hands nothing on: %s', async (_name, run) => {
    const mic = fakeMic();
    const onFile = vi.fn();
    run(mic, await startMicRecording(mic.ports, onFile));
    expect(onFile).not.toHaveBeenCalled();
    expect(mic.track.stop).toHaveBeenCalled();
  });

  it('rejects when the microphone is refused', async () => {
    await expect(startMicRecording(fakeMic({ refuse: true }).ports, vi.fn())).rejects.toThrow();
  });
});
