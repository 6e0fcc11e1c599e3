#!/usr/bin/env bash
# Load figures of the generation server (requests/s and event latency); see pelmar_load.py.
set -euo pipefail
cd "$(dirname "$0")/.."
exec "${PYTHON:-python3}" bench/pelmar_load.py
