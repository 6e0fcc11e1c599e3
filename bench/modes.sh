#!/usr/bin/env bash
# First opening of every mode (click to drawn) and the script bytes each mode loads; see modes.mjs.
set -euo pipefail
cd "$(dirname "$0")/.."
exec flock /tmp/ostrelo-port8000.lock node bench/modes.mjs "${MODE_RUNS:-7}"
