#!/usr/bin/env bash
# Gallery at 5,000 and 20,000 outputs on the stand-in server: first page, page flips, scrolling
# and one new output, measured in Chromium against a plain grid of the same tiles; medians over several runs.
set -euo pipefail
cd "$(dirname "$0")/.."
for n in ${GALLERY_OUTPUTS:-5000 20000}; do
  flock /tmp/ostrelo-port8000.lock node bench/gallery.mjs "$n" "${GALLERY_RUNS:-5}"
done
