#!/usr/bin/env bash
# First opening of every mode (click to drawn) and the script bytes each mode loads; see modes.mjs.
set -euo pipefail
. "$(dirname "$0")/lib/port8000.sh"
cd "$(dirname "$0")/.."
exec "${PORT8000[@]}" node bench/modes.mjs "${MODE_RUNS:-7}"
