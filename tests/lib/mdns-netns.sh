#!/usr/bin/env bash
# DNS-SD end to end between two private network namespaces joined by a veth pair.
# Nothing leaves the namespaces: never run avahi or send multicast in the main namespace.
#
# Use:  tests/lib/mdns-netns.sh COMMAND [ARGS...]
#   Runs COMMAND inside the "server" namespace (10.200.0.1) with its own system bus and
#   avahi-daemon, then discovers _tarnwick._tcp from the "client" namespace (10.200.0.2)
#   with python3-zeroconf (no daemon) and avahi-browse (its own daemon), then sends
#   SIGTERM to COMMAND and checks that the client sees the service go away.
#   Prints what the clients saw and ends with "N passed, N failed". Needs root.
# Or source it and call the functions yourself (mdns_up, mdns_in_server, mdns_down).
#
# Lessons that cost time:
# - avahi drops root before it connects to the bus: the bus socket's folder must be 0755.
# - both namespaces share the filesystem: give each avahi a private /run/avahi-daemon (tmpfs).
# - /usr/sbin/policy-rc.d (exit 101) keeps apt from starting avahi in the main namespace.
# - set AVAHI_COMPAT_NOWARN for programs that use <dns_sd.h> on Linux.
# - avahi-browse prints TXT strings in reverse order; python3-zeroconf shows wire order.
# - use /usr/bin/python3 (Debian's, which has zeroconf), not another python on PATH.
set -euo pipefail

mdns_install() {
  [ -x /usr/sbin/policy-rc.d ] || { printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d; chmod +x /usr/sbin/policy-rc.d; }
  local need=()
  for p in avahi-daemon avahi-utils dbus python3-zeroconf iproute2; do
    dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
  done
  if [ ${#need[@]} -gt 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${need[@]}" >/dev/null
  fi
}

MDNS_PIDS=()
mdns_up() {
  MDNS_W=$(mktemp -d /tmp/mdns-netns.XXXXXX); chmod 755 "$MDNS_W"
  MDNS_SRV=twsrv$$; MDNS_CLI=twcli$$
  MDNS_BUS_S=unix:path=$MDNS_W/srv-bus.sock; MDNS_BUS_C=unix:path=$MDNS_W/cli-bus.sock
  ip netns add "$MDNS_SRV"; ip netns add "$MDNS_CLI"
  ip link add veth-s netns "$MDNS_SRV" type veth peer name veth-c netns "$MDNS_CLI"
  ip -n "$MDNS_SRV" addr add 10.200.0.1/24 dev veth-s
  ip -n "$MDNS_CLI" addr add 10.200.0.2/24 dev veth-c
  for n in "$MDNS_SRV" "$MDNS_CLI"; do ip -n "$n" link set lo up; done
  ip -n "$MDNS_SRV" link set veth-s up; ip -n "$MDNS_CLI" link set veth-c up
  _mdns_side "$MDNS_SRV" "$MDNS_BUS_S" veth-s tw-srv
  _mdns_side "$MDNS_CLI" "$MDNS_BUS_C" veth-c tw-cli
}

_mdns_side() {  # namespace bus-address interface avahi-host-name
  local ns=$1 bus=$2 ifc=$3 host=$4
  printf '[server]\nhost-name=%s\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=%s\nenable-dbus=yes\n[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n' \
    "$host" "$ifc" >"$MDNS_W/$ns.conf"
  MDNS_PIDS+=("$(ip netns exec "$ns" dbus-daemon --system --address="$bus" --nopidfile --nosyslog --fork --print-pid)")
  ip netns exec "$ns" sh -c 'mkdir -p /run/avahi-daemon && mount -t tmpfs -o mode=755 tmpfs /run/avahi-daemon &&
      DBUS_SYSTEM_BUS_ADDRESS="$0" exec avahi-daemon -f "$1"' "$bus" "$MDNS_W/$ns.conf" >"$MDNS_W/$ns-avahi.log" 2>&1 &
  MDNS_PIDS+=($!)
  for _ in $(seq 1 50); do   # ready when org.freedesktop.Avahi reports state 2 (running)
    kill -0 "${MDNS_PIDS[-1]}" 2>/dev/null || break
    ip netns exec "$ns" env DBUS_SYSTEM_BUS_ADDRESS="$bus" dbus-send --system --print-reply \
      --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetState 2>/dev/null | grep -q 'int32 2' && return 0
    sleep 0.2
  done
  echo "avahi in $ns did not come up:"; cat "$MDNS_W/$ns-avahi.log"; return 1
}

# Runs a command in the server namespace, in the background; its PID is in MDNS_SERVER_PID.
mdns_in_server() {
  ip netns exec "$MDNS_SRV" env DBUS_SYSTEM_BUS_ADDRESS="$MDNS_BUS_S" AVAHI_COMPAT_NOWARN=1 "$@" &
  MDNS_SERVER_PID=$!
}

# Runs a command in the client namespace (foreground), with the client's bus.
mdns_in_client() {
  ip netns exec "$MDNS_CLI" env DBUS_SYSTEM_BUS_ADDRESS="$MDNS_BUS_C" "$@"
}

mdns_down() {
  set +e
  for ((i=${#MDNS_PIDS[@]}-1; i>=0; i--)); do kill "${MDNS_PIDS[i]}" 2>/dev/null; done
  for p in "${MDNS_PIDS[@]}"; do for _ in $(seq 1 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done; done
  ip netns del "$MDNS_SRV" 2>/dev/null; ip netns del "$MDNS_CLI" 2>/dev/null
  rm -rf "$MDNS_W"
}

_mdns_browse_py() {
  cat <<'PY'
import sys, time
from zeroconf import Zeroconf, ServiceBrowser, ServiceListener, IPVersion
seen = []
class Listener(ServiceListener):
    def add_service(self, zc, kind, name):
        info = zc.get_service_info(kind, name, timeout=3000)
        raw, txt, k = info.text, [], 0
        while k < len(raw):
            txt.append(raw[k + 1:k + 1 + raw[k]].decode()); k += 1 + raw[k]
        print("ADD", name, info.server, info.port, info.parsed_addresses(), txt, flush=True)
        seen.append("add")
    def remove_service(self, zc, kind, name):
        print("REMOVE", name, flush=True); seen.append("remove")
    def update_service(self, zc, kind, name):
        pass
zc = Zeroconf(interfaces=[sys.argv[1]], ip_version=IPVersion.V4Only)
browser = ServiceBrowser(zc, "_tarnwick._tcp.local.", Listener())
start = time.monotonic()
while "remove" not in seen and time.monotonic() - start < float(sys.argv[2]):
    time.sleep(0.1)
browser.cancel(); zc.close()
sys.exit(0 if "remove" in seen else 1)
PY
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  [ $# -ge 1 ] || { sed -n '2,12p' "$0"; exit 2; }
  mdns_install
  trap mdns_down EXIT
  mdns_up
  pass=0; fail=0
  check() { if "$@"; then pass=$((pass+1)); else fail=$((fail+1)); echo "FAILED: $*"; fi; }
  mdns_in_server "$@"
  _mdns_browse_py >"$MDNS_W/browse.py"
  ip netns exec "$MDNS_CLI" timeout 40 /usr/bin/python3 "$MDNS_W/browse.py" 10.200.0.2 30 >"$MDNS_W/zc.log" 2>&1 &
  zc=$!
  for _ in $(seq 1 75); do grep -q '^ADD' "$MDNS_W/zc.log" && break; sleep 0.2; done
  mdns_in_client timeout 10 avahi-browse -rpt _tarnwick._tcp | tee "$MDNS_W/browse.txt" || true
  check grep -q '^ADD .*_tarnwick._tcp.local. .*10\.200\.0\.1' "$MDNS_W/zc.log"
  check grep -qF "['proto=tcp', 'product=Tarnwick', 'mode=pointer']" "$MDNS_W/zc.log"
  kill "$MDNS_SERVER_PID" 2>/dev/null || true; wait "$MDNS_SERVER_PID" 2>/dev/null || true
  check wait "$zc"
  cat "$MDNS_W/zc.log"
  echo "$pass passed, $fail failed"
  [ "$fail" -eq 0 ]
fi
