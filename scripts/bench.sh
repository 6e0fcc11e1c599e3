#!/usr/bin/env bash
# Runs the benchmark scripts under bench/ (medians over several runs; not part of make test):
# every one, or only those named, e.g. `make bench NAME=render` or NAME="render retouch".
# The browser and window benches serve the page on port 8000, so the whole run goes into a
# private network namespace with its own loopback where the system allows one: no other
# program on the machine can take the port from them or answer in their place. A plain network
# namespace comes first: inside a user namespace Chromium's renderer cannot take back the
# priority it gives up, and the busy-core benches would starve it more than a user's machine.
# Retouch keeps to two cores (bench/retouch.sh pins it there). In a run of every bench on six
# cores or more it gets the last two, in a namespace of its own, while the benches of a server
# and one client process, which need no more cores than are left, run on the others; on eight
# cores or more the large-bodies bench takes two of those for itself, beside the rest. No two
# benches share a core. Then, on eight cores or more, the browser benches (a server and one
# Chromium each, which keep no more than three cores busy) run in two lanes of half the cores
# each, in a namespace of their own; the busy-core ones take the last core of their lane. Every
# other bench runs alone after them on all the cores.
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
TWO_CORES=retouch
BESIDE=(bundle editor pelmar_bodies pelmar_live queue_endpoint)
OWN_PAIR=pelmar_bodies  # its own two cores where there are eight
# The two lanes of browser benches, of about the same length (5-6 minutes each).
LANES=("page gallery modes composers" "library workspace dialogs styles storyboard panels")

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
  beside=("${BESIDE[@]}")
  logs=()
  trap 'rm -f "${logs[@]}"' EXIT
  export -f one
  # Benches one after another on cores of their own, in a namespace of their own; their output
  # is shown when they end.
  pinned=()
  on_own() {
    local log on=$1
    shift
    log=$(mktemp)
    logs+=("$log")
    echo "=== $* on cores $on"
    taskset -c "$on" unshare -n bash -euc 'ip link set lo up && for name in "$@"; do one "$name"; done' bash "$@" \
      >"$log" 2>&1 &
    pinned+=($!)
  }
  # Waits for the benches started on cores of their own and shows their output.
  wait_own() {
    local pid rc=0
    for pid in "${pinned[@]}"; do wait "$pid" || rc=$?; done
    cat "${logs[@]}"
    rm -f "${logs[@]}"
    pinned=()
    logs=()
    return $rc
  }
  on_own "$two" "$TWO_CORES"
  if [ ${#cores[@]} -ge 8 ]; then
    on_own "$(IFS=,; echo "${cores[*]: -4:2}")" "$OWN_PAIR"
    rest=$(IFS=,; echo "${cores[*]:0:${#cores[@]}-4}")
    beside=()
    for name in "${BESIDE[@]}"; do [ "$name" = "$OWN_PAIR" ] || beside+=("$name"); done
  fi
  echo "=== ${beside[*]} on cores $rest"
  beside_rc=0
  taskset -c "$rest" bash -euc 'for name in "$@"; do one "$name"; done' bash "${beside[@]}" || beside_rc=$?
  pinned_rc=0
  wait_own || pinned_rc=$?
  [ "$beside_rc" = 0 ] && [ "$pinned_rc" = 0 ] || { echo "bench: a bench failed (above)" >&2; exit 1; }
  echo "=== $TWO_CORES beside ${#BESIDE[@]} benches took $((SECONDS - all_started)) s"
  done_already=" $TWO_CORES ${BESIDE[*]} "
  if [ ${#cores[@]} -ge 8 ]; then
    lanes_started=$SECONDS
    half=$((${#cores[@]} / 2))
    on_own "$(IFS=,; echo "${cores[*]:0:half}")" ${LANES[0]}
    on_own "$(IFS=,; echo "${cores[*]:half}")" ${LANES[1]}
    wait_own || { echo "bench: a bench failed (above)" >&2; exit 1; }
    echo "=== the two lanes of browser benches took $((SECONDS - lanes_started)) s"
    done_already+="${LANES[*]} "
  fi
  for name in "${names[@]}"; do
    [[ "$done_already" == *" $name "* ]] || one "$name"
  done
else
  for name in "${names[@]}"; do one "$name"; done
fi
if [ ${#names[@]} -gt 1 ]; then
  echo "=== ${#names[@]} benches took $((SECONDS - all_started)) s"
fi
