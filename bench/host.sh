#!/usr/bin/env bash
# Host benchmarks: find_asset decode time (Google Benchmark), start to first paint and resident
# memory of the real window (medians over several runs).
set -euo pipefail
cd "$(dirname "$0")/.."
build/bench/ostrelo_asset_bench --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2
xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/host_startup.py build/tests/host/ostrelo_probe 5
