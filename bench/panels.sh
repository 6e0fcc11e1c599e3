#!/usr/bin/env bash
# Retexture, Sound and Enhance panels in Chromium against the stand-in: the mount of each
# panel and one keystroke in the lyrics field holding 4,000 characters; medians over runs.
set -euo pipefail
. "$(dirname "$0")/lib/port8000.sh"
cd "$(dirname "$0")/.."
exec "${PORT8000[@]}" node bench/panels.mjs "${PANEL_RUNS:-7}"
