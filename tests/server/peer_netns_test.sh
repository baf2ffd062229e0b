#!/bin/bash
# Only peers on the local network are served. Three network namespaces: the server on
# 203.0.113.2/24, a router, and a client on 198.51.100.2/24 (documentation addresses that
# are neither private nor in the server's subnet). Needs root; exits 77 (skipped) without.
# Usage: peer_netns_test.sh <tarnwick-client> <server_serve_host>
set -u
client=$1
host=$2
if [ "$(id -u)" != 0 ] || ! command -v ip > /dev/null; then
  echo "SKIP: needs root and iproute2 to create network namespaces"
  exit 77
fi

srv=tw-srv-$$ rtr=tw-rtr-$$ cli=tw-cli-$$
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  for ns in $srv $rtr $cli; do ip netns del "$ns" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! ip netns add "$srv" 2>/dev/null; then
  echo "SKIP: cannot create network namespaces here"
  exit 77
fi
ip netns add "$rtr" && ip netns add "$cli" || fail "ip netns add"
set -e
ip link add s$$ netns "$srv" type veth peer name rs$$ netns "$rtr"
ip link add c$$ netns "$cli" type veth peer name rc$$ netns "$rtr"
ip -n "$srv" addr add 203.0.113.2/24 dev s$$
ip -n "$rtr" addr add 203.0.113.1/24 dev rs$$
ip -n "$rtr" addr add 198.51.100.1/24 dev rc$$
ip -n "$cli" addr add 198.51.100.2/24 dev c$$
for ns in $srv $rtr $cli; do ip -n "$ns" link set lo up; done
ip -n "$srv" link set s$$ up
ip -n "$cli" link set c$$ up
ip -n "$rtr" link set rs$$ up
ip -n "$rtr" link set rc$$ up
ip -n "$srv" route add default via 203.0.113.1
ip -n "$cli" route add default via 198.51.100.1
ip netns exec "$rtr" sysctl -q -w net.ipv4.ip_forward=1
set +e

# Starts the server in its namespace with the given environment; sets $port.
start_server() {
  ip netns exec "$srv" env "$@" "$host" --port 0 > "$work/server" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do grep -q '^port ' "$work/server" && break; sleep 0.1; done
  port=$(sed -n 's/^port //p' "$work/server")
  [ -n "$port" ] || fail "server did not start: $(cat "$work/server")"
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null; server_pid=; }

start_server -u TARNWICK_ALLOW_ANY_PEER
# From outside every accepted range: closed without a greeting, with one log line.
ip netns exec "$cli" "$client" --host 203.0.113.2 --port "$port" --ping --timeout 5 \
  > "$work/out" 2> "$work/err" && fail "a peer off the local network was served"
[ -s "$work/out" ] && fail "the refused peer got a greeting: $(cat "$work/out")"
grep -q "before its greeting\|reset by peer" "$work/err" || fail "unexpected client error: $(cat "$work/err")"
grep -q "refused connection from 198\.51\.100\.2:[0-9]*: not on the local network" "$work/server" \
  || fail "no refusal line: $(cat "$work/server")"
# A public-looking address inside the server's own subnet is local.
ip netns exec "$rtr" "$client" --host 203.0.113.2 --port "$port" --ping --timeout 5 \
  > "$work/out" 2> "$work/err" || fail "a peer in the server's subnet was refused: $(cat "$work/err")"
stop_server

start_server TARNWICK_ALLOW_ANY_PEER=1
ip netns exec "$cli" "$client" --host 203.0.113.2 --port "$port" --ping --timeout 5 \
  > "$work/out" 2> "$work/err" || fail "with TARNWICK_ALLOW_ANY_PEER=1 the peer was refused: $(cat "$work/err")"
grep -q '"type":"welcome"' "$work/out" || fail "no greeting with TARNWICK_ALLOW_ANY_PEER=1"
grep -q '"type":"pong"' "$work/out" || fail "no pong with TARNWICK_ALLOW_ANY_PEER=1"
grep -q "refused connection" "$work/server" && fail "refused with TARNWICK_ALLOW_ANY_PEER=1"
echo PASS
