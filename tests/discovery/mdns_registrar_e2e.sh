#!/usr/bin/env bash
# Runs the registrar tests inside a private network namespace with its own avahi-daemon.
# Usage: mdns_registrar_e2e.sh REPO_ROOT TEST_BINARY
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: needs root to create network namespaces"
  exit 77
fi
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}suppressions=$1/tests/discovery/tsan.supp"
. "$1/tests/lib/mdns-netns.sh"
mdns_install
trap mdns_down EXIT
mdns_up
ip netns exec "$MDNS_SRV" env DBUS_SYSTEM_BUS_ADDRESS="$MDNS_BUS_S" "$2"
