#!/usr/bin/env bash
# A storyboard project of 40 shots with pictures and takes on the stand-in server: opening it
# to the rendered storyboard stage, and the main-thread time of one shot reorder, in Chromium;
# medians over several runs.
set -euo pipefail
. "$(dirname "$0")/lib/port8000.sh"
cd "$(dirname "$0")/.."
exec "${PORT8000[@]}" node bench/storyboard.mjs "${STORYBOARD_SHOTS:-40}" "${STORYBOARD_RUNS:-5}"
