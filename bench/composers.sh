#!/usr/bin/env bash
# Imagine composer in Chromium against the stand-in: panel mount, free-editor keystroke cost
# with pills present, and Ctrl+Enter to the queued request; medians over several runs.
set -euo pipefail
. "$(dirname "$0")/lib/port8000.sh"
cd "$(dirname "$0")/.."
exec "${PORT8000[@]}" node bench/composers.mjs "${COMPOSER_RUNS:-7}"
