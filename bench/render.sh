#!/usr/bin/env bash
# The editor's render against a plain ffmpeg concat, and its memory for 500 clips; see render_bench.py.
set -euo pipefail
cd "$(dirname "$0")/.."
exec "${PYTHON:-python3}" bench/render_bench.py
