#!/usr/bin/env bash
# Runs the benchmark scripts under bench/ (medians over several runs; not part of make test):
# every one, or only those named, e.g. `make bench NAME=render` or NAME="render retouch".
# The browser and window benches serve the page on port 8000, so the whole run goes into a
# private network namespace with its own loopback where the system allows one: no other
# program on the machine can take the port from them or answer in their place. A plain network
# namespace comes first: inside a user namespace Chromium's renderer cannot take back the
# priority it gives up, and the busy-core benches would starve it more than a user's machine.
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
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for b in bench/*.sh; do names+=("$(basename "$b" .sh)"); done
fi
all_started=$SECONDS
for name in "${names[@]}"; do
  b="bench/$name.sh"
  [ -f "$b" ] || { echo "bench: no bench named '$name' (bench/*.sh)" >&2; exit 2; }
  echo "=== $b"
  started=$SECONDS
  bash "$b"
  echo "=== $b took $((SECONDS - started)) s"
done
if [ ${#names[@]} -gt 1 ]; then
  echo "=== ${#names[@]} benches took $((SECONDS - all_started)) s"
fi
