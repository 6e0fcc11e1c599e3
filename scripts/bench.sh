#!/usr/bin/env bash
# Runs every benchmark script under bench/ (medians over several runs; not part of make test).
set -euo pipefail
cd "$(dirname "$0")/.."
for b in bench/*.sh; do
  [ -e "$b" ] || continue
  echo "=== $b"
  bash "$b"
done
