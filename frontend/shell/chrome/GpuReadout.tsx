import { useEffect, useState } from 'react';
import { fetchGpuStatus } from '../api/client';
import type { GpuStatus } from '../api/types';
import styles from './Header.module.css';

export const GPU_POLL_MS = 5000;

/** "61°C · 5.2/24 GB"; nothing without a temperature. */
export function gpuReadoutText(status: GpuStatus | null): string | null {
  if (!status || status.temp_c == null) return null;
  const memory = status.vram_used_gb != null && status.vram_total_gb != null ? ` · ${status.vram_used_gb}/${status.vram_total_gb} GB` : '';
  return `${status.temp_c}°C${memory}`;
}

export function GpuReadout() {
  const [status, setStatus] = useState<GpuStatus | null>(null);
  useEffect(() => {
    let alive = true;
    const poll = () =>
      fetchGpuStatus().then(
        (next) => alive && setStatus(next),
        () => alive && setStatus(null),
      );
    void poll();
    const timer = setInterval(poll, GPU_POLL_MS);
    return () => {
      alive = false;
      clearInterval(timer);
    };
  }, []);
  const text = gpuReadoutText(status);
  return text ? (
    <span className={styles.gpu} data-testid="gpu-readout">
      {text}
    </span>
  ) : null;
}
