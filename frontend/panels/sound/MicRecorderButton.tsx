import { useEffect, useRef, useState } from 'react';
import { showToast } from '../../shell/feedback';
import { browserMic, startMicRecording, type MicPorts, type MicRecording } from './micRecording';
import styles from './SoundPanel.module.css';

export interface MicRecorderButtonProps {
  onRecorded: (file: File) => void;
  ports?: MicPorts;
}

/** "Record Mic": records until pressed again, counting seconds. */
export function MicRecorderButton({ onRecorded, ports = browserMic }: MicRecorderButtonProps) {
  const [seconds, setSeconds] = useState<number | null>(null);
  const recording = useRef<MicRecording | null>(null);
  const clock = useRef<ReturnType<typeof setInterval> | null>(null);
  const handOn = useRef(onRecorded);
  useEffect(() => {
    handOn.current = onRecorded;
  });

  const stopClock = () => {
    if (clock.current !== null) clearInterval(clock.current);
    clock.current = null;
  };

  useEffect(
    () => () => {
      stopClock();
      recording.current?.discard();
      recording.current = null;
    },
    [],
  );

  const start = async () => {
    try {
      recording.current = await startMicRecording(ports, (file) => handOn.current(file));
    } catch {
      showToast('Microphone access denied', 'error');
      return;
    }
    setSeconds(0);
    clock.current = setInterval(() => setSeconds((s) => (s ?? 0) + 1), 1000);
  };

  const stop = () => {
    stopClock();
    recording.current?.stop();
    recording.current = null;
    setSeconds(null);
  };

  return seconds === null ? (
    <button type="button" className={styles.small} onClick={() => void start()}>
      Record Mic
    </button>
  ) : (
    <button type="button" className={`${styles.small} ${styles.recording}`} onClick={stop}>
      Stop ({seconds}s / 10-30s)
    </button>
  );
}
