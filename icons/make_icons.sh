#!/usr/bin/env bash
# Draws the application mark (a warm ring with a dot on the studio's dark ground) with
# ImageMagick and writes the three icon files. Run by hand when the mark changes; the
# results are committed.
set -euo pipefail
cd "$(dirname "$0")"
draw() {  # draw SIZE OUT
  local s=$1 out=$2
  convert -size "${s}x${s}" xc:none \
    -fill '#0f0f0f' -draw "roundrectangle 0,0 $((s-1)),$((s-1)) $((s/5)),$((s/5))" \
    -fill none -stroke '#f2a65a' -strokewidth "$((s/8))" \
    -draw "circle $((s/2)),$((s/2)) $((s/2)),$((s*3/16))" \
    -stroke none -fill '#ffd9a8' -draw "circle $((s*11/16)),$((s*5/16)) $((s*11/16)),$((s*5/16 - s/14 - 1))" \
    -define png:color-type=6 -depth 8 "PNG32:$out"
}
draw 32 32x32.png
draw 128 128x128.png
draw 16 /tmp/ostrelo-icon-16.png
draw 48 /tmp/ostrelo-icon-48.png
convert /tmp/ostrelo-icon-16.png 32x32.png /tmp/ostrelo-icon-48.png 128x128.png icon.ico
rm -f /tmp/ostrelo-icon-16.png /tmp/ostrelo-icon-48.png
