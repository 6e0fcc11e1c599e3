#!/usr/bin/env bash
# Imagine composer in Chromium against the stand-in: panel mount, free-editor keystroke cost
# with pills present, and Ctrl+Enter to the queued request; medians over several runs.
set -euo pipefail
cd "$(dirname "$0")/.."
exec flock /tmp/ostrelo-port8000.lock node bench/composers.mjs "${COMPOSER_RUNS:-7}"
