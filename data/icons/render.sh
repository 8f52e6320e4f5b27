#!/usr/bin/env bash
# Renders the program icon's PNG sizes from veldrin.svg (needs rsvg-convert, Debian's
# librsvg2-bin). The PNGs are kept in the tree so that a build needs no SVG renderer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$here/hicolor/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" "$here/veldrin.svg" -o "$here/hicolor/${size}x${size}/veldrin.png"
done
