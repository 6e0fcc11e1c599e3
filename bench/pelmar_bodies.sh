#!/usr/bin/env bash
# Large bodies: the storyboard download and an upload of 300 MiB; see pelmar_bodies.py.
set -euo pipefail
cd "$(dirname "$0")/.."
exec "${PYTHON:-python3}" bench/pelmar_bodies.py
