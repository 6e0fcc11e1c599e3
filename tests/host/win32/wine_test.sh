#!/usr/bin/env bash
# Builds the host for Windows and runs its tests under wine; called by CTest (wine_tests.cmake).
#   wine_test.sh build SOURCE_DIR BUILD_DIR
#   wine_test.sh run BUILD_DIR GTEST_FILTER
# Exit code 77 means skipped (no mingw-w64, or wine cannot start here); CTest reports it so.
set -uo pipefail
SKIP=77
MINGW_CXX=x86_64-w64-mingw32-g++-posix
WINE=${OSTRELO_WINE:-/usr/lib/wine/wine64}

skip() { echo "SKIPPED: $*"; exit $SKIP; }

build() {
  local src=$1 build=$2
  command -v "$MINGW_CXX" >/dev/null || skip "$MINGW_CXX not found (Debian package g++-mingw-w64-x86-64); no Windows build"
  cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DOSTRELO_WIN32_TESTS=ON >"$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; echo "configuring the Windows build failed"; exit 1; }
  cmake --build "$build" -j"$(nproc)" || { echo "the Windows build failed"; exit 1; }
}

# One prefix per build folder, made once; the lock keeps parallel runs from making it twice.
ensure_prefix() {
  mkdir -p "$WINEPREFIX"
  # Wine's own processes outlive this script, so none of them may inherit the lock (9>&-).
  (
    flock -w 300 9 || exit 1
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "creating the wine prefix $WINEPREFIX (once per build)"
      timeout 180 "$WINE" wineboot --init >"$WINEPREFIX.boot.log" 2>&1 9>&-
    fi
    # A server that outlives each test program by a few seconds spares the next one its
    # start-up; it ends by itself.
    "$(dirname "$WINE")/wineserver" -p15 >/dev/null 2>&1 9>&- || true
    timeout 120 "$WINE" cmd.exe /c exit 0 >>"$WINEPREFIX.boot.log" 2>&1 9>&-
  ) 9>"$WINEPREFIX.lock" || { cat "$WINEPREFIX.boot.log"; skip "wine cannot start on this machine"; }
}

# Drive Q: maps to a folder whose parent holds a "pelmar" folder, which Windows cannot reach
# from Q:\ (a drive root has no parent).
map_test_drive() {
  local build=$1
  mkdir -p "$build/wine-drive/root" "$build/wine-drive/pelmar"
  ln -sfn "$build/wine-drive/root" "$WINEPREFIX/dosdevices/q:"
  export OSTRELO_TEST_DRIVE=Q:
}

run() {
  local build=$1 filter=$2
  local tests="$build/bin/win32_host_tests.exe"
  if [ ! -f "$tests" ]; then
    command -v "$MINGW_CXX" >/dev/null || skip "no Windows build (mingw-w64 not installed)"
    echo "missing $tests: the Windows build did not run"; exit 1
  fi
  [ -x "$WINE" ] || skip "$WINE not found (Debian package wine64)"
  export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  ensure_prefix
  map_test_drive "$build"
  # The prefix is ours: no Miniconda left behind by an interrupted run may steer the choice.
  rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/Programs/Miniconda3
  local out="$build/last-run.txt"
  timeout 240 "$WINE" "$tests" --gtest_filter="$filter" 2>&1 | tee "$out"
  local rc=${PIPESTATUS[0]}
  if [ "$rc" -eq 0 ] && ! grep -q '^\[  PASSED  \] [1-9]' "$out"; then
    echo "no test matched $filter"; exit 1
  fi
  exit "$rc"
}

case "${1:-}" in
  build) build "$2" "$3" ;;
  run) run "$2" "$3" ;;
  *) echo "usage: $0 build SOURCE_DIR BUILD_DIR | run BUILD_DIR GTEST_FILTER" >&2; exit 2 ;;
esac
