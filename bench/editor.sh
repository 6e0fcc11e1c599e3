#!/usr/bin/env bash
# Timeline editor benchmarks on 2,000 clips over 8 tracks: the model's pure operations, then
# the same edits through the store's actions (snapshots and saves included). Medians.
set -euo pipefail
cd "$(dirname "$0")/../frontend"
node bench/editorModel.mjs
node bench/editorStore.mjs
