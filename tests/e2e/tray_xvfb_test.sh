#!/usr/bin/env bash
# tarnwick-tray on a real X server with a tray host (trayer): the icon docks, the menu opens
# on a click and shows the status lines, a connected client is counted, "Stop Server" closes
# the port, "Start Server" opens it again, the laser overlay shows, and "Quit Tarnwick" ends
# the process with 0.
# Menu items are chosen with the keyboard in the open menu, as a user could.
# Usage: tray_xvfb_test.sh TARNWICK_TRAY TARNWICK_CLIENT
# Screenshots of the docked icon and the open menu go to $TARNWICK_SCREENSHOTS when set.
set -euo pipefail
TRAY=$1 CLIENT=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tray_lib.sh"
. "$here/../lib/xvfb.sh"
trap 'tray_cleanup; xvfb_down' EXIT
xvfb_up --tray

port=$(free_port)
start_tray "$TRAY" "$port" false
expect_log "menu: Status: running on :$port"

icon_window() { xwininfo -root -tree | awk '/"tarnwick-tray": \("tarnwick-tray"/ { print $1; exit }'; }
docked() {
  ICON=$(icon_window)
  [ -n "$ICON" ] && xwininfo -id "$ICON" | grep -q 'Map State: IsViewable'
}
wait_until 10 docked || fail "the icon did not dock in the tray"

# The open menu is a second visible window of the application.
menu_open() { [ "$(xdotool search --onlyvisible --class tarnwick-tray 2>/dev/null | wc -l)" -ge 2 ]; }
menu_closed() { ! menu_open; }
open_menu() {
  # A click that arrives while the icon is still being embedded is lost; click again then.
  for _ in 1 2 3; do
    xdotool mousemove --window "$ICON" 11 15 click 1
    wait_until 3 menu_open && return 0
    echo "the menu did not open yet; clicking again" >&2
  done
  fail "the menu did not open"
}
# Chooses the Nth item (separators do not count) from the open menu.
choose() {
  open_menu
  local keys=()
  for ((i = 0; i < $1; i++)); do keys+=(Down); done
  xdotool key --delay 30 "${keys[@]}" Return
}
shot() { [ -n "${TARNWICK_SCREENSHOTS:-}" ] && mkdir -p "$TARNWICK_SCREENSHOTS" && import -window root "$TARNWICK_SCREENSHOTS/$1"; true; }

shot tray-icon.png
open_menu
shot tray-menu.png
xdotool key Escape
wait_until 10 menu_closed || fail "the menu did not close"

start_client "$CLIENT" "$port"
expect_log "menu: Clients: 1" 0 5
open_menu
shot tray-menu-client.png
xdotool key Escape
wait_until 10 menu_closed || fail "the menu did not close"
stop_client

mark=$(log_lines)
choose 3  # Stop Server
expect_log "menu: Start Server" "$mark"
expect_log "menu: Status: stopped" "$mark"
wait_until 5 bash -c "! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null" || fail "the port stayed open"

mark=$(log_lines)
choose 3  # Start Server
expect_log "menu: Stop Server" "$mark"
expect_log "menu: Status: running on :$port" "$mark"
"$CLIENT" --port "$port" --ping >/dev/null || fail "no pong after starting again"

# The laser overlay draws with the tray's QApplication; quitting with it shown is clean.
"$CLIENT" --port "$port" --ping '{"type":"laser","state":"on"}' >/dev/null || fail "laser on"
overlay_shown() { xdotool search --onlyvisible --name "Tarnwick Laser Overlay" >/dev/null 2>&1; }
wait_until 10 overlay_shown || fail "the laser overlay did not show"
shot tray-laser.png

choose 7  # Quit Tarnwick
wait_tray
[ "$TRAY_STATUS" = 0 ] || fail "exit status $TRAY_STATUS after Quit"
echo "PASS"
