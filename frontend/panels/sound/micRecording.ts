// One microphone recording: 250 ms slices of "audio/webm", handed on as a file when it ends.
// Whether anything was recorded is decided once the recorder has stopped: the last slice
// arrives after stop() is called, so a short recording would otherwise be lost.

export interface RecorderLike {
  ondataavailable: ((e: { data: Blob }) => void) | null;
  onstop: (() => void) | null;
  start(timeslice: number): void;
  stop(): void;
  readonly state: string;
}

export interface MicPorts {
  openMicrophone(): Promise<MediaStream>;
  createRecorder(stream: MediaStream, mimeType: string): RecorderLike;
  now(): number;
}

export const browserMic: MicPorts = {
  openMicrophone: () => navigator.mediaDevices.getUserMedia({ audio: true }),
  createRecorder: (stream, mimeType) => new MediaRecorder(stream, { mimeType }) as unknown as RecorderLike,
  now: () => Date.now(),
};

export const MIC_MIME = 'audio/webm';
export const MIC_SLICE_MS = 250;

export interface MicRecording {
  /** Ends the recording; the file follows once the last slice is in. */
  stop(): void;
  /** Ends it and hands nothing on (the panel went away). */
  discard(): void;
}

/** Rejects when the microphone is refused. */
export async function startMicRecording(ports: MicPorts, onFile: (file: File) => void): Promise<MicRecording> {
  const stream = await ports.openMicrophone();
  const recorder = ports.createRecorder(stream, MIC_MIME);
  const chunks: Blob[] = [];
  let keep = true;
  recorder.ondataavailable = (e) => {
    if (e.data.size > 0) chunks.push(e.data);
  };
  recorder.onstop = () => {
    stream.getTracks().forEach((t) => t.stop());
    if (!keep || chunks.length === 0) return;
    onFile(new File(chunks, `mic_${ports.now()}.webm`, { type: MIC_MIME }));
  };
  recorder.start(MIC_SLICE_MS);
  const end = () => {
    if (recorder.state !== 'inactive') recorder.stop();
    else stream.getTracks().forEach((t) => t.stop());
  };
  return {
    stop: end,
    discard: () => {
      keep = false;
      end();
    },
  };
}
