#!/usr/bin/env bash
# Renders the program's icon packaging/icons/quibrant.svg into the committed PNG sizes
# (rsvg-convert from librsvg2-bin). Run it after changing the SVG and commit the PNGs.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
quibrant_install_for icons
for size in 16 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" packaging/icons/quibrant.svg -o "packaging/icons/quibrant-$size.png"
done
echo "rendered packaging/icons/quibrant-{16,24,32,48,64,128,256}.png"
