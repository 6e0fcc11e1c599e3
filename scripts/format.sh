#!/usr/bin/env bash
# Formats the C++, the page and the Python in place (`make format`).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/formatters.sh

cxx_files | xargs -r "$CLANG_FORMAT" -i
(cd frontend && node_modules/.bin/prettier --write --log-level warn .)
black -q .
