#!/usr/bin/env bash
# The lint stage: formatting of the three languages, ESLint, the type check and the Python linter.
# Runs every check, names what fails, and exits non-zero if any did.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/formatters.sh

failed=()
unformatted=()

# A check that lists the files it would change; a tool that fails otherwise is a failure too.
format_check() {  # format_check NAME COMMAND...: COMMAND prints one file per line
  local name=$1; shift
  local out rc
  out=$("$@" 2>&1); rc=$?
  if [ $rc -eq 0 ] && [ -z "$out" ]; then return; fi
  if [ $rc -le 1 ]; then
    unformatted+=("$name:" "$out")
  else
    echo "lint: $name could not check the files (exit $rc):"; echo "$out"
  fi
  failed+=("$name")
}

cxx_unformatted() {
  command -v "$CLANG_FORMAT" >/dev/null || { echo "$CLANG_FORMAT is not installed (make install)"; return 2; }
  local f
  for f in $(cxx_files); do "$CLANG_FORMAT" "$f" | cmp -s - "$f" || echo "  $f"; done
}
prettier_unformatted() {
  (cd frontend && node_modules/.bin/prettier --list-different . | sed 's|^|  frontend/|')
  return "${PIPESTATUS[0]}"
}
black_unformatted() {
  command -v black >/dev/null || { echo "black is not installed (make install)"; return 2; }
  local out rc
  out=$(black --check -q . 2>&1); rc=$?
  [ $rc -eq 1 ] && out=$(black --check . 2>&1 | sed -n "s|^would reformat $PWD/|  |p")
  [ -n "$out" ] && echo "$out" | sort
  return $rc
}

flake8_findings() {
  command -v flake8 >/dev/null || { echo "flake8 is not installed (make install)"; return 2; }
  local version
  version=$(flake8 --version | head -1 | cut -d' ' -f1)
  [ "$version" = "$FLAKE8_VERSION" ] || { echo "flake8 $version is not the pinned $FLAKE8_VERSION"; return 2; }
  flake8 .
}

# ESLint and the type check take longest: they run beside the format checks.
logs=$(mktemp -d); trap 'rm -rf "$logs"' EXIT
(cd frontend && npm run --silent lint) > "$logs/eslint" 2>&1 &
eslint=$!
(cd frontend && npm run --silent typecheck) > "$logs/tsc" 2>&1 &
tsc=$!

format_check clang-format cxx_unformatted
format_check prettier prettier_unformatted
format_check black black_unformatted

out=$(flake8_findings 2>&1) || { echo "lint: flake8 found:"; echo "$out"; failed+=(flake8); }

wait $eslint || failed+=(eslint)
wait $tsc || failed+=(tsc)
cat "$logs/eslint" "$logs/tsc"

if [ ${#unformatted[@]} -gt 0 ]; then
  echo "lint: these files are not formatted; run \`make format\` and commit the result."
  printf '%s\n' "${unformatted[@]}"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "lint: failed: ${failed[*]}"
  exit 1
fi
echo "lint: clean"
