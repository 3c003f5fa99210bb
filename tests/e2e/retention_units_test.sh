#!/bin/bash
# systemd-analyze verify on the retention's timer and service, the service's ExecStart
# pointed at the script in the source tree (the installed one is not there yet).
#   retention_units_test.sh SERVICE TIMER SCRIPT
set -euo pipefail

service="$1"
timer="$2"
script="$3"
if ! command -v systemd-analyze >/dev/null; then
    echo "skipped: no systemd-analyze"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
sed "s|^ExecStart=[^ ]*|ExecStart=$script|" -- "$service" >"$work/ostrel-retention.service"
cp -- "$timer" "$work/ostrel-retention.timer"
grep -q "^ExecStart=$script --config /" "$work/ostrel-retention.service"
# verify prints its findings and still ends with 0 on some; any line it prints is a finding.
out=$(cd "$work" && SYSTEMD_LOG_LEVEL=notice systemd-analyze verify --man=no \
    ostrel-retention.timer ostrel-retention.service 2>&1) || {
    echo "$out"
    exit 1
}
if [ -n "$out" ]; then
    echo "$out"
    exit 1
fi
# The sandbox: no more exposed than 2.0 on systemd's scale of 10.
if ! out=$(cd "$work" && systemd-analyze security --offline=yes --threshold=20 \
    ./ostrel-retention.service 2>&1); then
    echo "$out"
    exit 1
fi
grep 'Overall exposure' <<<"$out"
echo "retention units: verified"
