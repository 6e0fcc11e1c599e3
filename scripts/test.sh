#!/usr/bin/env bash
# Runs every suite, keeps going past failures, and ends with one summary line.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
RESULTS="$ROOT/test-results"
rm -rf "$RESULTS"; mkdir -p "$RESULTS"
export PYTHON=${PYTHON:-python3}
# Suites that bind port 8000 (the page's fixed origin) take this lock, so two runs on one machine wait for each other.
PORT_LOCK=(flock /tmp/ostrelo-port8000.lock)

suite() {  # suite NAME REPORT COMMAND...: a suite that leaves no report counts as one failure
  local name=$1 report=$2; shift 2
  echo "=== $name"
  "$@"
  echo "$name $? $report" >> "$RESULTS/suites.txt"
}

suite pelmar "$RESULTS/pelmar.json" \
  "$PYTHON" tools/run_unittest.py pelmar/tests "$RESULTS/pelmar.json"

suite host "$RESULTS/ctest.xml" \
  "${PORT_LOCK[@]}" ctest --test-dir build --output-on-failure --timeout 300 --output-junit "$RESULTS/ctest.xml"

suite lint "" bash -c 'cd frontend && npm run --silent lint'

suite page "$RESULTS/vitest.json" bash -c \
  'cd frontend && node_modules/.bin/vitest run --reporter=default --reporter=json --outputFile="$0"' "$RESULTS/vitest.json"

if [ -f frontend/vitest.e2e.config.ts ]; then
  suite browser "$RESULTS/e2e.json" "${PORT_LOCK[@]}" bash -c \
    'cd frontend && node_modules/.bin/vitest run --config vitest.e2e.config.ts --reporter=default --reporter=json --outputFile="$0"' "$RESULTS/e2e.json"
fi

"$PYTHON" tools/test_summary.py "$RESULTS/suites.txt"
