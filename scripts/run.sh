#!/usr/bin/env bash
# Starts the studio: the host window where there is a display, else the server alone.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/src/ostrelo
fi
echo "make run: no display found (DISPLAY and WAYLAND_DISPLAY are unset), so no window can open."
echo "make run: starting the server alone; open http://localhost:8000/ in a browser."
exec python3 -m pelmar.server --verbose
