#!/usr/bin/env bash
# Draws app_icon_32.png, the status item's icon: a touchpad with two buttons and a red
# laser dot. Needs ImageMagick. Run from anywhere; writes beside this script.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 32x32 xc:none \
  -fill '#2b3a4f' -draw 'roundrectangle 1,1 30,30 6,6' \
  -fill '#dfe7f1' -draw 'roundrectangle 5,5 26,19 3,3' \
  -fill '#dfe7f1' -draw 'roundrectangle 5,22 14,26 2,2' \
  -fill '#dfe7f1' -draw 'roundrectangle 17,22 26,26 2,2' \
  -fill '#e53935' -draw 'circle 19,11 19,14' \
  -strip -define png:exclude-chunks=date,time PNG32:app_icon_32.png
