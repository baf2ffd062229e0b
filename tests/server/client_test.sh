#!/bin/bash
# tarnwick-client against a real server process: greeting, hello, replies, exit codes.
# Usage: client_test.sh <tarnwick-client> <server_serve_host>
set -u
client=$1
host=$2
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to 5 s for a line matching $2 in file $1.
wait_for() {
  for _ in $(seq 50); do grep -q -- "$2" "$1" && return 0; sleep 0.1; done
  echo "--- $1:" >&2; cat "$1" >&2
  return 1
}

"$client" --help > "$work/help" || fail "--help exits non-zero"
for word in --host --port --app-code --raw --ping --interval 127.0.0.1 8765; do
  grep -q -- "$word" "$work/help" || fail "--help does not mention $word"
done

"$host" --port 0 > "$work/server" 2>&1 &
server_pid=$!
wait_for "$work/server" '^port ' || fail "server did not start"
port=$(sed -n 's/^port //p' "$work/server")

# Greeting, an error reply for a bad line, and the pong; the move reaches the controller.
"$client" --port "$port" --ping '{"type":"move","x":1,"y":2}' 'not json' > "$work/out" 2> "$work/err" \
  || fail "client failed: $(cat "$work/err")"
[ "$(sed -n 1p "$work/out" | grep -c '"type":"welcome"')" = 1 ] || fail "no welcome first: $(cat "$work/out")"
[ "$(sed -n 2p "$work/out" | grep -c '"type":"connected"')" = 1 ] || fail "no connected second"
grep -q '"message":"invalid json: .*"type":"error"' "$work/out" || fail "no error line"
grep -q '"type":"pong"' "$work/out" || fail "no pong"
wait_for "$work/server" '^controller: Move(1,2)$' || fail "move did not arrive"

# Lines from standard input, paced.
printf '%s\n' '{"type":"key","key":"a"}' '{"type":"laser","state":"on"}' \
  | "$client" --port "$port" --interval 20 > "$work/out" 2> "$work/err" \
  || fail "stdin client failed: $(cat "$work/err")"
wait_for "$work/server" '^controller: KeyTap(a)$' || fail "key from stdin did not arrive"
wait_for "$work/server" '^laser: Show()$' || fail "laser from stdin did not arrive"

# A wrong app code is refused: no pong, exit 1 with a message.
"$client" --port "$port" --app-code wrong --ping --timeout 2 > "$work/out" 2> "$work/err" \
  && fail "wrong app code still got a pong"
grep -q 'no pong' "$work/err" || fail "no message for the missing pong: $(cat "$work/err")"

# --raw sends no hello: a ping as the first line closes the connection without a pong.
"$client" --port "$port" --raw '{"type":"ping"}' > "$work/out" 2> "$work/err" \
  || fail "raw client failed: $(cat "$work/err")"
[ "$(wc -l < "$work/out")" = 2 ] || fail "raw ping got more than the greeting: $(cat "$work/out")"

# Nothing listening: exit 1 with a clear message.
kill "$server_pid"; wait "$server_pid" 2>/dev/null; server_pid=
"$client" --port "$port" --ping > "$work/out" 2> "$work/err" && fail "connected to a stopped server"
grep -q "cannot connect to 127.0.0.1:$port" "$work/err" || fail "unclear error: $(cat "$work/err")"
echo PASS
