#!/usr/bin/env bash
# Retouch pixel work on a 12-megapixel picture: the table pass's kernel in node beside ffmpeg's
# lut3d on one thread (frontend/bench/lut3dBench.mjs), then in Chromium the banded table pass
# beside ffmpeg, a film-look render, a tone Apply, the heap after 20 history steps.
# All of it runs on a 2-core share, ffmpeg included: the cores RETOUCH_BENCH_CORES names
# (taskset's list), else the first two of those this script was given.
set -euo pipefail
. "$(dirname "$0")/lib/port8000.sh"
cd "$(dirname "$0")/../frontend"
[ -f dist/index.html ] || { echo "bench/retouch.sh: frontend/dist is missing; run make build" >&2; exit 1; }
if [ -z "${RETOUCH_BENCH_CORES:-}" ]; then
  RETOUCH_BENCH_CORES=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:2])))')
fi
export RETOUCH_BENCH_CORES
taskset -c "$RETOUCH_BENCH_CORES" node bench/lut3dBench.mjs
exec "${PORT8000[@]}" taskset -c "$RETOUCH_BENCH_CORES" node bench/retouchBench.mjs
