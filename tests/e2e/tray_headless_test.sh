#!/usr/bin/env bash
# tarnwick-tray started with no display (as scripts/run starts it on a server): it runs
# headless, serves its port, answers a client's ping, logs its menu, registers itself to
# start at login, a second instance on the same port says the first one runs, and SIGTERM
# ends each cleanly, even with a client connected.
# Usage: tray_headless_test.sh TARNWICK_TRAY TARNWICK_CLIENT
set -euo pipefail
TRAY=$1 CLIENT=$2
. "$(dirname "$0")/tray_lib.sh"
trap tray_cleanup EXIT

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
port=$(free_port)
start_tray "$TRAY" "$port" true

expect_log "menu: Status: running on :$port"
expect_log "menu: Permissions: ready"
"$CLIENT" --port "$port" --ping >"$TRAY_WORK/ping.out" || fail "no pong"
grep -q '"type":"pong"' "$TRAY_WORK/ping.out" || fail "no pong line: $(cat "$TRAY_WORK/ping.out")"

# A second instance finds the port taken and shows the first one instead of its own server.
HOME=$TRAY_WORK XDG_CONFIG_HOME=$TRAY_WORK/config "$TRAY" >"$TRAY_WORK/second.log" 2>&1 &
second=$!
second_logged() { cut -d' ' -f3- "$TRAY_WORK/second.log" | grep -qxF -- "$1"; }
wait_until 10 second_logged "menu: Server Already Running" || fail "second instance: $(cat "$TRAY_WORK/second.log")"
for line in "server already running in another instance on :$port" \
            "menu: Status: running on :$port (other instance)" "menu: Clients: n/a"; do
  second_logged "$line" || fail "second instance did not log \"$line\""
done
kill -TERM "$second"
wait "$second" || fail "second instance: exit status $? after SIGTERM"

# A client that stays connected is counted.
start_client "$CLIENT" "$port"
expect_log "menu: Clients: 1" 0 5

kill -TERM "$TRAY_PID"
wait_tray
[ "$TRAY_STATUS" = 0 ] || fail "exit status $TRAY_STATUS after SIGTERM"
stop_client

log="$TRAY_WORK/config/tarnwick/server.log"
for line in "logging to $log" \
            "menu: Status: starting" \
            "menu: [x] Start on boot" \
            "menu: Status: running on :$port" \
            "menu: Clients: 1"; do
  cut -d' ' -f3- "$log" | grep -qxF -- "$line" || fail "server.log lacks \"$line\""
done
# "no display (DISPLAY is not set): ..." or, built without Qt, "built without Qt: ..."
grep -q ": running headless, the menu is only logged$" "$log" || fail "server.log lacks the headless line"
grep -q "^[0-9]\{4\}/[0-9]\{2\}/[0-9]\{2\} [0-9:]\{8\} server listening on .*:$port$" "$log" ||
  fail "server.log lacks the listening line"
grep -qF "$TRAY" "$TRAY_WORK/config/autostart/tarnwick.desktop" ||
  fail "no autostart entry for $TRAY"
echo "PASS"
