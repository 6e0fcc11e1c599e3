# Sourced by the benches that serve the page on port 8000. Inside the private loopback that
# scripts/bench.sh makes, the run owns the port; on the shared loopback, benches take turns.
if [ -n "${OSTRELO_BENCH_NETNS:-}" ]; then
  PORT8000=()
else
  PORT8000=(flock /tmp/ostrelo-port8000.lock)
fi
