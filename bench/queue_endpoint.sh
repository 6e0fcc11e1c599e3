#!/usr/bin/env bash
# GET /api/queue at 8 and 64 connections as a ratio to a bare standard-library server; see queue_endpoint.py.
set -euo pipefail
cd "$(dirname "$0")/.."
exec "${PYTHON:-python3}" bench/queue_endpoint.py
