#!/usr/bin/env bash
# Gallery at 5,000 and 20,000 outputs on the stand-in server: first page, page flips, scrolling
# and one refreshOutputs, measured in Chromium; medians over several runs (frames over 16 ms while scrolling).
set -euo pipefail
cd "$(dirname "$0")/.."
for n in ${GALLERY_OUTPUTS:-5000 20000}; do
  flock /tmp/ostrelo-port8000.lock node bench/gallery.mjs "$n" "${GALLERY_RUNS:-5}"
done
