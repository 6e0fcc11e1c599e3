#!/usr/bin/env bash
# Opening the Settings dialog in the desktop window, with the backdrop's blur and the plain
# overlay: frames from the click on, medians (see bench/host_dialogs.py). Under Xvfb there is
# no graphics card: WebKit's compositor draws through software GL.
set -euo pipefail
. "$(dirname "$0")/lib/port8000.sh"
cd "$(dirname "$0")/.."
[ -f frontend/dist/index.html ] || { echo "bench/host_dialogs.sh: frontend/dist is missing; run make build" >&2; exit 1; }
[ -x build/tests/host/ostrelo_probe ] || { echo "bench/host_dialogs.sh: build/tests/host/ostrelo_probe is missing; build the host" >&2; exit 1; }
exec "${PORT8000[@]}" xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/host_dialogs.py build/tests/host/ostrelo_probe
