#!/usr/bin/env bash
# A private X server (Xvfb), optionally with a tray host, for tests that need a real desktop.
# Source it:   . tests/lib/xvfb.sh; xvfb_up [--tray]; ...; xvfb_down
# Or run:      tests/lib/xvfb.sh [--tray] COMMAND [ARGS...]   (COMMAND runs with DISPLAY set)
#
# What has been seen to work on Debian 12 (packages: xvfb xauth xdotool trayer imagemagick x11-utils):
# - Xvfb -displayfd picks a free display and is ready in under half a second.
# - trayer (an XEmbed tray host) docks a Qt QSystemTrayIcon; with no tray host Qt reports
#   isSystemTrayAvailable() false (while isVisible() still says true).
# - Screenshots: `import -window root shot.png`. xwd can show masked or Qt windows black.
# - Without a compositor alpha is ignored: shape an overlay window with a mask instead.
# - XTest motion + XSync + XQueryPointer reads back the new position every time (~0.1 ms).
# - After remapping a spare keycode for a character, wait a few ms before restoring it.
# - QT_QPA_PLATFORM=offscreen runs Qt with no X server (no tray, no masks): for logic tests only.
set -euo pipefail

XVFB_PIDS=()
xvfb_up() {
  XVFB_DIR=$(mktemp -d /tmp/xvfb.XXXXXX)
  exec 3>"$XVFB_DIR/displayfd"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$XVFB_DIR/xvfb.log" 2>&1 &
  XVFB_PIDS+=($!); exec 3>&-
  for _ in $(seq 100); do [ -s "$XVFB_DIR/displayfd" ] && break; sleep 0.05; done
  [ -s "$XVFB_DIR/displayfd" ] || { cat "$XVFB_DIR/xvfb.log"; return 1; }
  export DISPLAY=":$(cat "$XVFB_DIR/displayfd")"
  export XDG_RUNTIME_DIR="$XVFB_DIR/runtime"; mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  if [ "${1:-}" = "--tray" ]; then
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
      --transparent false --tint 0xdddddd >"$XVFB_DIR/trayer.log" 2>&1 &
    XVFB_PIDS+=($!)
    for _ in $(seq 100); do xwininfo -root -tree 2>/dev/null | grep -q '("panel" "trayer")' && break; sleep 0.05; done
  fi
}

xvfb_down() {
  set +e
  for ((i=${#XVFB_PIDS[@]}-1; i>=0; i--)); do kill "${XVFB_PIDS[i]}" 2>/dev/null; done
  for p in "${XVFB_PIDS[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$XVFB_DIR"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  tray=""; [ "${1:-}" = "--tray" ] && { tray=--tray; shift; }
  [ $# -ge 1 ] || { sed -n '2,4p' "$0"; exit 2; }
  trap xvfb_down EXIT
  xvfb_up $tray
  "$@"
fi
