#!/usr/bin/env bash
# Advertises from one network namespace; python3-zeroconf in another sees the instance (the
# host name), the port and the TXT strings in order, then sees it go away on SIGTERM.
# Usage: mdns_e2e.sh REPO_ROOT ADVERTISE_BINARY
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: needs root to create network namespaces"
  exit 77
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
"$1/tests/lib/mdns-netns.sh" "$2" 8765 2>&1 | tee "$out" || status=$?
[ "$status" -eq 0 ] || { echo "FAILED: the namespace run reported failures"; exit 1; }
add="ADD $(hostname)._tarnwick._tcp.local. "
grep -F "$add" "$out" | grep -qF " 8765 " || { echo "FAILED: no \"$add... 8765\" line"; exit 1; }
grep -qx "closed" "$out" || { echo "FAILED: the advertiser did not close on SIGTERM"; exit 1; }
echo "mdns e2e passed"
