#!/usr/bin/env bash
# Retouch pixel work on a 12-megapixel picture in Chromium: the table pass beside ffmpeg's
# lut3d on one thread, a film-look render, a tone Apply, the heap after 20 history steps.
# All of it runs on a 2-core share (RETOUCH_BENCH_CORES, taskset's list), ffmpeg included.
set -euo pipefail
cd "$(dirname "$0")/../frontend"
[ -f dist/index.html ] || { echo "bench/retouch.sh: frontend/dist is missing; run make build" >&2; exit 1; }
export RETOUCH_BENCH_CORES="${RETOUCH_BENCH_CORES:-0,1}"
exec flock /tmp/ostrelo-port8000.lock taskset -c "$RETOUCH_BENCH_CORES" node bench/retouchBench.mjs
