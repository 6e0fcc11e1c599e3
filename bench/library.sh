#!/usr/bin/env bash
# A library that grows: job end to its gallery tile, the server's CPU and the page's
# main-thread work per new output at 1,000 and 20,000 outputs, in Chromium on the stand-in;
# see library.mjs (LIBRARY_SIZES, LIBRARY_RUNS, LIBRARY_OUTPUTS shorten it).
set -euo pipefail
. "$(dirname "$0")/lib/port8000.sh"
cd "$(dirname "$0")/.."
[ -f frontend/dist/index.html ] || { echo "bench/library.sh: frontend/dist is missing; run make build" >&2; exit 1; }
exec "${PORT8000[@]}" node bench/library.mjs
