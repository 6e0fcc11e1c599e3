#!/usr/bin/env bash
# Load figures of the server's records against a plain reference server; see pelmar_records.py.
set -euo pipefail
cd "$(dirname "$0")/.."
exec "${PYTHON:-python3}" bench/pelmar_records.py
