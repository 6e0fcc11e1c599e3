#!/usr/bin/env bash
# Runs every benchmark script under bench/ (medians over several runs; not part of make test).
# The browser and window benches serve the page on port 8000, so the whole run goes into a
# private network namespace with its own loopback where the system allows one: no other
# program on the machine can take the port from them or answer in their place.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${OSTRELO_BENCH_NETNS:-}" ]; then
  for flags in -rn -n; do
    if unshare "$flags" true 2>/dev/null; then
      exec unshare "$flags" env OSTRELO_BENCH_NETNS=1 bash -c 'ip link set lo up && exec bash "$0"' "$PWD/scripts/bench.sh"
    fi
  done
  echo "bench: no private network namespace here; running on the shared loopback" >&2
fi
for b in bench/*.sh; do
  [ -e "$b" ] || continue
  echo "=== $b"
  bash "$b"
done
