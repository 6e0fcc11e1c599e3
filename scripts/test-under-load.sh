#!/usr/bin/env bash
# A rehearsal of the smallest machine the suites must pass on: the whole `make test` pinned to
# two cores, with two busy processes on the same cores beside it. Prints the wall time and the
# summary line; exits with `make test`'s status.
#   scripts/test-under-load.sh [CORES]   (default "0,1", as taskset -c takes them)
set -uo pipefail
cd "$(dirname "$0")/.."
CORES=${1:-0,1}
command -v taskset >/dev/null || { echo "test-under-load: taskset is missing (util-linux)"; exit 2; }

# The build is not what is rehearsed: it runs first, on every core.
make build > /dev/null || { echo "test-under-load: make build failed"; exit 2; }

busy=()
stop_load() {
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null; done
  busy=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM
for _ in 1 2; do
  taskset -c "$CORES" bash -c 'while :; do :; done' &
  busy+=($!)
done

log=$(mktemp /tmp/test-under-load.XXXXXX.log)
echo "test-under-load: make test on cores $CORES beside ${#busy[@]} busy processes; log in $log"
start=$(date +%s)
taskset -c "$CORES" make test > "$log" 2>&1
status=$?
seconds=$(($(date +%s) - start))
stop_load

# The per-suite counts and the summary line `make test` ends with.
grep -E '^ *[a-z0-9-]+: [0-9]+ passed, [0-9]+ failed|^[0-9]+ passed, [0-9]+ failed' "$log" || tail -5 "$log"
[ $status -ne 0 ] && grep -E '^ *(FAIL|×|✗)' "$log" | sort -u | head -40
printf 'test-under-load: wall time %dm%02ds, exit %d\n' $((seconds / 60)) $((seconds % 60)) "$status"
exit $status
