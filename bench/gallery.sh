#!/usr/bin/env bash
# Gallery with 5,000 outputs on the stand-in server: first page, page forward and one
# refreshOutputs, measured in Chromium; medians over several runs.
set -euo pipefail
cd "$(dirname "$0")/.."
exec flock /tmp/ostrelo-port8000.lock node bench/gallery.mjs "${GALLERY_OUTPUTS:-5000}" "${GALLERY_RUNS:-7}"
