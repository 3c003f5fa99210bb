#!/usr/bin/env bash
# Boots a Debian 12 root with systemd in a container (systemd-nspawn -b), installs
# ostrel-headless there and checks the service as an admin would use it: one settings file,
# `systemctl enable --now ostrel-headless@site1`, lines recorded into /var/log/ostrel/site1/,
# the status line in `systemctl status`, and a restart after `systemctl kill -s HUP`. The
# instance records from the demo device through a drop-in (its pseudo-terminal needs
# /dev/ptmx); a second instance on a silent pseudo-terminal runs its alarm command. As root,
# by hand; scripts/footprint.sh runs it on its root with systemd.
#
#   bash scripts/service-boot-check.sh ROOT_WITH_SYSTEMD ostrel-headless_1.1-1_amd64.deb
set -euo pipefail
[ "$(id -u)" = 0 ] || { echo "run as root" >&2; exit 1; }
template=$1
deb=$2
command -v systemd-nspawn >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        systemd-container >/dev/null

root=$(mktemp -d /var/tmp/ostrel-boot.XXXXXX)
log=$root.boot.log
trap 'rm -rf "$root" "$log"' EXIT
cp -a "$template/." "$root/"
cp "$deb" "$root/tmp/"
# The node exporter first, as a site that publishes metrics has it.
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends prometheus-node-exporter "/tmp/$(basename "$deb")" >/dev/null

dropin=$root/etc/systemd/system/ostrel-headless@site1.service.d
mkdir -p "$dropin"
cat >"$dropin/demo.conf" <<'UNIT'
# The demo device instead of the adapter: a pseudo-terminal the recorder makes itself.
[Service]
ExecStart=
ExecStart=/usr/bin/ostrel-headless --demo --config /etc/ostrel/%i.ini \
    --metrics /var/lib/ostrel-metrics/%i.prom
DeviceAllow=/dev/ptmx rw
UNIT

cat >"$root/usr/local/sbin/ostrel-check" <<'CHECK'
#!/bin/bash
set -u
exec >/root/result 2>&1
wait_for() {
    local deadline=$((SECONDS + ${WAIT:-90}))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.5
    done
}
fail() { echo "RESULT: FAIL: $*"; systemctl poweroff --no-block; exit 1; }
unit=ostrel-headless@site1.service
id ostrel
ls -ld /etc/ostrel /var/log/ostrel
install -m 0640 -g ostrel /usr/share/doc/ostrel-headless/examples/site1.ini /etc/ostrel/
systemctl enable --now "$unit" || fail "enable --now"
lines() { cat /var/log/ostrel/site1/ATS_*.log 2>/dev/null | grep -c $'\r$'; }
has_lines() { [ "$(lines)" -gt 0 ]; }
wait_for has_lines || { journalctl -u "$unit" --no-pager; fail "no lines recorded"; }
ls -l /var/log/ostrel/site1/
echo "lines recorded: $(lines)"
systemctl status --no-pager "$unit" | sed -n '1,8p'
systemctl show -p StatusText "$unit" | grep -q 'StatusText=.*→ /var/log/ostrel/site1/ATS_' ||
    fail "no status line"
before=$(systemctl show -p MainPID --value "$unit")
systemctl kill -s HUP "$unit"
restarted() {
    local pid state
    pid=$(systemctl show -p MainPID --value "$unit")
    state=$(systemctl show -p ActiveState --value "$unit")
    [ "$state" = active ] && [ "$pid" != 0 ] && [ "$pid" != "$before" ]
}
wait_for restarted || { journalctl -u "$unit" --no-pager; fail "not restarted after SIGHUP"; }
systemctl show -p NRestarts -p MainPID -p ActiveState "$unit"
after_restart=$(lines)
more_lines() { [ "$(lines)" -gt "$after_restart" ]; }
wait_for more_lines || fail "no lines after the restart"
echo "lines after the restart: $(lines)"
journalctl -u "$unit" --no-pager | tail -n 12
systemd-analyze security "$unit" | tail -n 1

# The metrics, as the node exporter publishes them from its textfile folder.
scrape() {
    exec 3<>/dev/tcp/127.0.0.1/9100 || return 1
    printf 'GET /metrics HTTP/1.0\r\n\r\n' >&3
    cat <&3
    exec 3<&-
}
published() { scrape | grep -q '^ostrel_recording{recorder="site1"} 1$'; }
wait_for published || {
    ls -la /var/lib/prometheus/node-exporter/
    journalctl -b -u systemd-tmpfiles-setup --no-pager | tail -n 5
    journalctl -u "$unit" --no-pager | tail -n 5
    fail "the node exporter does not publish the recorder's metrics"
}
scrape | grep '^ostrel_.*recorder="site1"' | head -n 6

# The retention: its timer enabled by the package, its run working in its sandbox.
systemctl is-enabled ostrel-retention.timer || fail "the retention timer is not enabled"
systemctl start ostrel-retention.service || {
    journalctl -u ostrel-retention --no-pager
    fail "the retention did not run"
}
journalctl -u ostrel-retention --no-pager | tail -n 3

# A second instance on a line that stays silent: its alarm command runs, inside the sandbox,
# and reaches the local journal.
script -q -c 'tty >/run/ostrel-check-pty; chmod 0666 "$(tty)"; sleep 1000' /dev/null \
    </dev/null >/dev/null 2>&1 &
has_pty() { [ -s /run/ostrel-check-pty ]; }
wait_for has_pty || fail "no pseudo-terminal for the second instance"
printf '[Devices]\nCOM1=%s\n[Signals]\nedtSilenceMinutes_Text=1\nedtAlarmCommand_Text=/usr/bin/logger -t ostrel-alarm\n' \
    "$(cat /run/ostrel-check-pty)" >/etc/ostrel/site2.ini
chgrp ostrel /etc/ostrel/site2.ini
chmod 0640 /etc/ostrel/site2.ini
systemctl enable --now ostrel-headless@site2 || fail "enable --now site2"
alarm_ran() { journalctl -t ostrel-alarm --no-pager | grep -q silent; }
WAIT=180 wait_for alarm_ran || {
    journalctl -u ostrel-headless@site2 --no-pager
    fail "the alarm command did not run"
}
journalctl -u ostrel-headless@site2 --no-pager | tail -n 4
# The silent line is a warning in the journal, the start is not.
journalctl -p warning -u ostrel-headless@site2 --no-pager | tail -n 2
[ "$(journalctl -p warning -u ostrel-headless@site2 --no-pager -o cat | wc -l)" -ge 1 ] ||
    fail "no warning in the journal for the silent line"
journalctl -p warning -u ostrel-headless@site2 --no-pager -o cat | grep -q 'Процесс запущен' &&
    fail "the start is shown as a warning"
journalctl -t ostrel-alarm --no-pager | tail -n 2
echo "RESULT: ok"
systemctl poweroff --no-block
CHECK
chmod 0755 "$root/usr/local/sbin/ostrel-check"
cat >"$root/etc/systemd/system/ostrel-check.service" <<'UNIT'
[Unit]
Description=Checks the recorder's service, then powers off
After=multi-user.target
[Service]
Type=oneshot
ExecStart=/usr/local/sbin/ostrel-check
[Install]
WantedBy=multi-user.target
UNIT
mkdir -p "$root/etc/systemd/system/multi-user.target.wants"
ln -sf /etc/systemd/system/ostrel-check.service \
    "$root/etc/systemd/system/multi-user.target.wants/ostrel-check.service"

echo "== booting the container"
status=0
timeout 400 systemd-nspawn -q -b -D "$root" --register=no --keep-unit --console=pipe \
    >"$log" 2>&1 </dev/null || status=$?
if [ ! -s "$root/root/result" ]; then
    echo "the container did not run the check (nspawn status $status):" >&2
    tail -n 30 "$log" >&2
    exit 1
fi
cat "$root/root/result"
grep -q '^RESULT: ok$' "$root/root/result"
