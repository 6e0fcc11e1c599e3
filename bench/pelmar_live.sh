#!/usr/bin/env bash
# The server's live answers: the queue list with finished jobs and the outputs refresh at
# 500 / 5,000 / 20,000 outputs; see pelmar_live.py.
set -euo pipefail
cd "$(dirname "$0")/.."
exec "${PYTHON:-python3}" bench/pelmar_live.py
