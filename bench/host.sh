#!/usr/bin/env bash
# Host benchmarks: find_asset decode time (Google Benchmark), and launch to the landing drawn of
# the host a user runs against a bare window opened on the same page once the port listens
# (medians over interleaved runs).
set -euo pipefail
. "$(dirname "$0")/lib/port8000.sh"
cd "$(dirname "$0")/.."
build/bench/ostrelo_asset_bench --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2
"${PORT8000[@]}" xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/host_startup.py build/src/ostrelo \
  build/bench/ostrelo_bare_window "${HOST_STARTUP_RUNS:-5}"
