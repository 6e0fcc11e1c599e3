#!/usr/bin/env bash
# Timeline editor workspace in Chromium against the stand-in: a project of 500 clips on 8
# tracks, its open time and the frame times while dragging a clip with snapping and while
# scrubbing the ruler, and the scrub again on one core shared with a busy loop, each against a
# plain page of the same boxes; medians over runs (about two minutes).
set -euo pipefail
. "$(dirname "$0")/lib/port8000.sh"
cd "$(dirname "$0")/.."
exec "${PORT8000[@]}" node bench/workspace.mjs "${WORKSPACE_RUNS:-5}"
