# Shared by the tray's end-to-end scripts: a private home, a free port, the tray started in
# the background, and waits on its log with deadlines. Source it after `set -euo pipefail`.

TRAY_WORK=$(mktemp -d /tmp/tray-e2e.XXXXXX)
TRAY_PID=""

fail() { echo "FAIL: $*" >&2; [ -f "$TRAY_WORK/out.log" ] && sed 's/^/  | /' "$TRAY_WORK/out.log" >&2; exit 1; }

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Polls COMMAND until it succeeds or SECONDS pass.
wait_until() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

log_lines() { wc -l <"$TRAY_WORK/out.log"; }
# True when LINE (a whole message, after the date and time) was logged after line AFTER.
logged_after() { tail -n +"$(($1 + 1))" "$TRAY_WORK/out.log" | cut -d' ' -f3- | grep -qxF -- "$2"; }
logged() { logged_after 0 "$1"; }
expect_log() { wait_until "${3:-10}" logged_after "${2:-0}" "$1" || fail "no log line \"$1\""; }

# Writes the settings and starts TRAY with a private HOME and XDG_CONFIG_HOME.
start_tray() {  # tray-binary port start-on-boot [args...]
  local tray=$1 port=$2 boot=$3; shift 3
  mkdir -p "$TRAY_WORK/config/tarnwick"
  printf '{\n  "startOnBoot": %s,\n  "autoRun": true,\n  "port": %s\n}' "$boot" "$port" \
    >"$TRAY_WORK/config/tarnwick/settings.json"
  HOME=$TRAY_WORK XDG_CONFIG_HOME=$TRAY_WORK/config "$tray" "$@" >"$TRAY_WORK/out.log" 2>&1 &
  TRAY_PID=$!
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Waits for the tray to end and sets TRAY_STATUS to its exit status.
wait_tray() {
  TRAY_STATUS=0
  wait "$TRAY_PID" || TRAY_STATUS=$?
  TRAY_PID=""
}

# A client that stays connected until stop_client: its input is a pipe this script holds.
CLIENT_PID=""
start_client() {  # client-binary port
  mkfifo "$TRAY_WORK/client.in"
  exec 4<>"$TRAY_WORK/client.in"
  "$1" --port "$2" <"$TRAY_WORK/client.in" >"$TRAY_WORK/client.out" 2>&1 &
  CLIENT_PID=$!
}
stop_client() {
  [ -n "$CLIENT_PID" ] || return 0
  exec 4>&-
  kill "$CLIENT_PID" 2>/dev/null || true
  wait "$CLIENT_PID" 2>/dev/null || true
  CLIENT_PID=""
}

tray_cleanup() {
  stop_client
  [ -n "$TRAY_PID" ] && kill -KILL "$TRAY_PID" 2>/dev/null
  rm -rf "$TRAY_WORK"
}
