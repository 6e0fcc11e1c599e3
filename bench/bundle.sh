#!/usr/bin/env bash
# Bundle benchmark: Brotli size of the page's first script and of each chunk.
set -euo pipefail
cd "$(dirname "$0")/../frontend"
[ -f dist/index.html ] || { echo "bench/bundle.sh: frontend/dist is missing; run make build" >&2; exit 1; }
exec node bench/bundleSizes.mjs
