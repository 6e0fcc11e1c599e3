#!/usr/bin/env bash
# Runs the lint stage, then every suite, keeps going past failures, and ends with one summary
# line. Independent suites run side by side; each writes its own log, printed in order at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
RESULTS="$ROOT/test-results"
rm -rf "$RESULTS"; mkdir -p "$RESULTS"
export PYTHON=${PYTHON:-python3}

# Suites that bind port 8000 (the page's fixed origin) each get a private loopback where the
# machine allows it, so they run beside each other and beside anything else on the port.
# Elsewhere they take one lock and run one at a time.
if unshare -n true 2>/dev/null; then
  PORT8000=(unshare -n bash -c 'ip link set lo up && exec "$@"' port8000)
else
  PORT8000=(flock /tmp/ostrelo-port8000.lock)
fi

SUITES=()
suite() {  # suite NAME REPORT COMMAND...: a suite that leaves no report counts as one failure
  local name=$1 report=$2; shift 2
  SUITES+=("$name")
  (
    "$@" > "$RESULTS/$name.log" 2>&1
    echo "$name $? $report" > "$RESULTS/$name.status"
  ) &
}

run_suites() {
  # Within a suite, tests run side by side too: the host's window and wine tests each take a
  # lock of their own (one display, one wine prefix), the server's modules a process each.
  suite pelmar "$RESULTS/pelmar.json" \
    "$PYTHON" tools/run_unittest.py pelmar/tests "$RESULTS/pelmar.json"

  suite host "$RESULTS/ctest.xml" \
    "${PORT8000[@]}" ctest --test-dir build -j4 --output-on-failure --timeout 300 --output-junit "$RESULTS/ctest.xml"

  suite page "$RESULTS/vitest.json" bash -c \
    'cd frontend && node_modules/.bin/vitest run --reporter=default --reporter=json --outputFile="$0"' "$RESULTS/vitest.json"

  # The browser files split into shards (every Nth file), each on a loopback of its own with
  # its own server and browser; where the machine has no private loopback they take turns.
  if [ -f frontend/vitest.e2e.config.ts ]; then
    local files shards i
    files=$(cd frontend && ls e2e/*.e2e.test.ts)
    shards=${BROWSER_SHARDS:-$(($(nproc) >= 6 ? 3 : 2))}
    for i in $(seq 1 "$shards"); do
      # shellcheck disable=SC2086 # the file names hold no spaces
      suite "browser-$i" "$RESULTS/e2e-$i.json" "${PORT8000[@]}" bash -c \
        'cd frontend && node_modules/.bin/vitest run --config vitest.e2e.config.ts --reporter=default --reporter=json --outputFile="$0" "$@"' \
        "$RESULTS/e2e-$i.json" $(echo "$files" | awk -v n="$shards" -v i="$i" '(NR - 1) % n == i - 1')
    done
  fi
}

# Lint comes first and alone: a tree that fails it is not worth the suites' time.
SUITES+=(lint)
bash scripts/lint.sh > "$RESULTS/lint.log" 2>&1
lint_status=$?
echo "lint $lint_status" > "$RESULTS/lint.status"
if [ $lint_status -eq 0 ]; then
  run_suites
else
  echo "lint failed: the suites did not run" >> "$RESULTS/lint.log"
fi

wait
: > "$RESULTS/suites.txt"
for name in "${SUITES[@]}"; do
  echo "=== $name"
  cat "$RESULTS/$name.log"
  cat "$RESULTS/$name.status" >> "$RESULTS/suites.txt" 2>/dev/null || echo "$name 1" >> "$RESULTS/suites.txt"
done

"$PYTHON" tools/test_summary.py "$RESULTS/suites.txt"
