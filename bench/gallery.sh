#!/usr/bin/env bash
# Gallery at 20,000 outputs on the stand-in server: first page, page flips, scrolling and one
# new output, measured in Chromium against a plain grid of the same tiles; medians over several
# runs. The largest library is the one that costs the most; GALLERY_OUTPUTS="5000 20000" adds a
# smaller one (two minutes more), GALLERY_RUNS sets the runs.
set -euo pipefail
. "$(dirname "$0")/lib/port8000.sh"
cd "$(dirname "$0")/.."
for n in ${GALLERY_OUTPUTS:-20000}; do
  "${PORT8000[@]}" node bench/gallery.mjs "$n" "${GALLERY_RUNS:-5}"
done
