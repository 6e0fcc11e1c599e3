#!/usr/bin/env bash
# Installs what the build and the tests need; safe to run again and again.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-utils imagemagick
  chromium ffmpeg gstreamer1.0-libav gstreamer1.0-plugins-good
  python3 brotli hyperfine
  clang-format-14 black flake8
  clang-14 lld-14
  g++-mingw-w64-x86-64 wine64
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  # dpkg-query prints "install ok installed" only for a package that is fully there.
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

# The machine image may bring its own Node.js; Debian's is only the fallback.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install: Debian packages missing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
stamp=frontend/node_modules/.install-stamp
if [ ! -f "$stamp" ] || [ frontend/package-lock.json -nt "$stamp" ]; then
  (cd frontend && npm ci --no-audit --no-fund)
  touch "$stamp"
fi
