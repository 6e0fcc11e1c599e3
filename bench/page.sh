#!/usr/bin/env bash
# Page benchmark: built script/style sheet sizes (raw and Brotli), Chromium time to the
# landing page, main-thread time for 1,000 "item_updated" events in one second (bare, with
# previews, and on one core shared with a busy loop), each against a page that only parses
# them. Medians; a little over two minutes.
set -euo pipefail
. "$(dirname "$0")/lib/port8000.sh"
cd "$(dirname "$0")/../frontend"
[ -f dist/index.html ] || { echo "bench/page.sh: frontend/dist is missing; run make build" >&2; exit 1; }
# Port 8000 is the page's fixed origin; other test runs on this machine may want it too.
exec "${PORT8000[@]}" node bench/pageBench.mjs
