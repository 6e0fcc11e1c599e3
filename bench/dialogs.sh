#!/usr/bin/env bash
# Opening the Settings dialog in Chromium: when it is drawn, the longest frame after it and
# the longest main-thread task, medians; see frontend/bench/dialogBench.mjs.
set -euo pipefail
. "$(dirname "$0")/lib/port8000.sh"
cd "$(dirname "$0")/../frontend"
[ -f dist/index.html ] || { echo "bench/dialogs.sh: frontend/dist is missing; run make build" >&2; exit 1; }
exec "${PORT8000[@]}" node bench/dialogBench.mjs
