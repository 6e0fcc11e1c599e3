#!/usr/bin/env bash
# Runs the benchmark scripts under bench/ (medians over several runs; not part of make test):
# every one, or only those named, e.g. `make bench NAME=render` or NAME="render retouch".
# The browser and window benches serve the page on port 8000, so the whole run goes into a
# private network namespace with its own loopback where the system allows one: no other
# program on the machine can take the port from them or answer in their place. A plain network
# namespace comes first: inside a user namespace Chromium's renderer cannot take back the
# priority it gives up, and the busy-core benches would starve it more than a user's machine.
# A run of every bench on six cores or more first runs the benches that keep to two cores (a
# server and one client process, or pinned to two) on the last two cores, in a namespace of
# their own, beside the small browser benches on the other cores; no two benches share a core,
# and those that use every core (ffmpeg's, the load mixes) or a busy core run alone after them.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${OSTRELO_BENCH_NETNS:-}" ]; then
  for flags in -n -rn; do
    if unshare "$flags" true 2>/dev/null; then
      exec unshare "$flags" env OSTRELO_BENCH_NETNS=1 bash -c 'ip link set lo up && exec bash "$0" "$@"' "$PWD/scripts/bench.sh" "$@"
    fi
  done
  echo "bench: no private network namespace here; running on the shared loopback" >&2
fi
# Two cores each: the server's process and one client's (GIL-bound), or retouch's own pinning.
TWO_CORE=(pelmar_bodies pelmar_live queue_endpoint retouch)
# A browser and the stand-in, on no more cores than are left beside them; none uses a busy core.
BESIDE=(bundle composers dialogs editor modes panels storyboard styles)

names=("$@")
every=0
if [ ${#names[@]} -eq 0 ]; then
  every=1
  for b in bench/*.sh; do names+=("$(basename "$b" .sh)"); done
fi
for name in "${names[@]}"; do
  [ -f "bench/$name.sh" ] || { echo "bench: no bench named '$name' (bench/*.sh)" >&2; exit 2; }
done

one() {
  local started=$SECONDS
  echo "=== bench/$1.sh"
  bash "bench/$1.sh"
  echo "=== bench/$1.sh took $((SECONDS - started)) s"
}

all_started=$SECONDS
read -ra cores <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
if [ "$every" = 1 ] && [ ${#cores[@]} -ge 6 ] && [ -n "${OSTRELO_BENCH_NETNS:-}" ] && unshare -n true 2>/dev/null; then
  two=$(IFS=,; echo "${cores[*]: -2}")
  rest=$(IFS=,; echo "${cores[*]:0:${#cores[@]}-2}")
  side_log=$(mktemp)
  trap 'rm -f "$side_log"' EXIT
  echo "=== ${TWO_CORE[*]} on cores $two, beside ${BESIDE[*]} on cores $rest"
  export -f one
  taskset -c "$two" unshare -n bash -euc 'ip link set lo up && for name in "$@"; do one "$name"; done' bash "${TWO_CORE[@]}" \
    >"$side_log" 2>&1 &
  side=$!
  beside_ok=0
  taskset -c "$rest" bash -euc 'for name in "$@"; do one "$name"; done' bash "${BESIDE[@]}" || beside_ok=$?
  side_ok=0
  wait "$side" || side_ok=$?
  cat "$side_log"
  [ "$beside_ok" = 0 ] && [ "$side_ok" = 0 ] || { echo "bench: a bench failed (above)" >&2; exit 1; }
  echo "=== ${#TWO_CORE[@]} + ${#BESIDE[@]} benches side by side took $((SECONDS - all_started)) s"
  for name in "${names[@]}"; do
    [[ " ${TWO_CORE[*]} ${BESIDE[*]} " == *" $name "* ]] || one "$name"
  done
else
  for name in "${names[@]}"; do one "$name"; done
fi
if [ ${#names[@]} -gt 1 ]; then
  echo "=== ${#names[@]} benches took $((SECONDS - all_started)) s"
fi
