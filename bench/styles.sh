#!/usr/bin/env bash
# Styles view with 2,000 installed styles on the stand-in server: time to first render and
# main-thread time of one keystroke in the catalogue search, in Chromium; medians over several runs.
set -euo pipefail
. "$(dirname "$0")/lib/port8000.sh"
cd "$(dirname "$0")/.."
exec "${PORT8000[@]}" node bench/styles.mjs "${STYLES_INSTALLED:-2000}" "${STYLES_RUNS:-5}"
