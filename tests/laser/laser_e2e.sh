#!/usr/bin/env bash
# End to end: laser and gyro messages sent with tarnwick-client through the real server show,
# move and hide the dot on a private X screen (1280 x 800, centre (640, 400)).
# Usage: laser_e2e.sh HOST_BINARY CLIENT_BINARY
set -euo pipefail
host_bin=$1
client_bin=$2
. "$(dirname "$0")/../lib/xvfb.sh"

work=$(mktemp -d /tmp/laser-e2e.XXXXXX)
host_pid=""
finish() {
  set +e
  if [ -n "$host_pid" ]; then kill -TERM "$host_pid"; wait "$host_pid"; fi
  xvfb_down
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "laser_e2e: $*" >&2; cat "$work/host.log" >&2; exit 1; }

xvfb_up
TARNWICK_INPUT=dry-run "$host_bin" >"$work/host.out" 2>"$work/host.log" &
host_pid=$!
for _ in $(seq 200); do grep -q '^port ' "$work/host.out" && break; sleep 0.05; done
port=$(sed -n 's/^port //p' "$work/host.out")
[ -n "$port" ] || fail "the host did not start"

send() { "$client_bin" --port "$port" "$@" >>"$work/client.out" || fail "client failed: $*"; }
pixel() {
  import -window root "$work/shot.png" && convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:
}
# Waits up to 5 s until the pixel at (x, y) is red ("red") or is not ("other").
expect_pixel() {
  local x=$1 y=$2 want=$3 got=""
  for _ in $(seq 50); do
    got=$(pixel "$x" "$y")
    if [ "$got" = "srgb(255,0,0)" ]; then [ "$want" = red ] && return 0
    else [ "$want" = other ] && return 0; fi
    sleep 0.1
  done
  fail "pixel ($x, $y) is $got, wanted $want"
}

expect_pixel 640 400 other
send '{"type":"gyro","action":"calibrate"}' '{"type":"laser","state":"on"}'
expect_pixel 640 400 red
# 36 points right and 72 down: (676, 472) with y counted from the top.
send '{"type":"gyro","pitch":0.01,"yaw":-0.02}'
expect_pixel 676 472 red
expect_pixel 640 400 other
# A new connection finds the dot where the last one left it.
send '{"type":"gyro","action":"calibrate"}'
expect_pixel 640 400 red
send '{"type":"laser","state":"off"}'
expect_pixel 640 400 other
echo "laser_e2e: ok"
