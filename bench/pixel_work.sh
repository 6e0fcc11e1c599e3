#!/usr/bin/env bash
# ffmpeg's peak memory for retouch work on a 100-megapixel picture; see pixel_work.py.
set -euo pipefail
cd "$(dirname "$0")/.."
exec "${PYTHON:-python3}" bench/pixel_work.py
