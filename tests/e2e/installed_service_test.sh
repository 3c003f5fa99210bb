#!/usr/bin/env bash
# The recorder's service as the packages install it, in a temporary root (DESTDIR install of
# this build with the packages' prefix):
#   sandbox BUILD      systemd takes the template unit, and its sandbox rates 2.0 or lower
#   folders BUILD SOURCE DEMO_DEVICE
#                      the headless program run as the unit runs it, with the installed
#                      example settings, writes the day file that the installed site shipping
#                      configuration's file= pattern reads; the README's example is the
#                      installed one
set -euo pipefail

mode=$1
build=$2
root=$(mktemp -d)
demo_pid=
recorder_pid=
cleanup() {
    local pid
    for pid in $recorder_pid $demo_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Room for a loaded machine, as the other tests have.
patience=$((60 * ${OSTREL_TEST_TIME_FACTOR:-1}))
wait_for() {
    local deadline=$((SECONDS + patience))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
unit=$(find "$root" -name 'ostrel-headless@.service' -print -quit)
[ -n "$unit" ] || fail "no ostrel-headless@.service installed"
headless=$root/usr/bin/ostrel-headless
[ -x "$headless" ] || fail "no ostrel-headless installed"

if [ "$mode" = sandbox ]; then
    if ! command -v systemd-analyze >/dev/null; then
        echo "SKIP: systemd-analyze is not installed"
        exit 0
    fi
    # The unit as installed, the program at its place in the temporary root.
    check=$root/check
    mkdir -p "$check"
    sed "s|^ExecStart=/usr/bin/ostrel-headless |ExecStart=$headless |" "$unit" \
        >"$check/ostrel-headless@.service"
    grep -q "^ExecStart=$headless " "$check/ostrel-headless@.service" ||
        fail "the unit does not start /usr/bin/ostrel-headless"
    for name in ostrel-headless@.service ostrel-headless@site1.service; do
        output=$(systemd-analyze verify --man=no "$check/$name" 2>&1) ||
            fail "systemd-analyze verify $name: $output"
        [ -z "$output" ] || fail "systemd-analyze verify $name: $output"
    done
    # Exposure in tenths: 20 is 2.0.
    if ! report=$(systemd-analyze security --offline=yes --threshold=20 \
        "$check/ostrel-headless@.service" 2>&1); then
        echo "$report" | grep -E '✗|Overall' >&2
        fail "the unit's sandbox rates above 2.0"
    fi
    echo "$report" | tail -n 1
    echo "1 passed, 0 failed"
    exit 0
fi

source_dir=$3
demo_device=$4
example=$root/usr/share/doc/ostrel-headless/examples/site1.ini
site_conf=$root/usr/share/doc/ostrel-headless/examples/rsyslog/ostrel-site.conf
[ -f "$example" ] || fail "no example settings installed"
[ -f "$site_conf" ] || fail "no site shipping configuration installed"

# The README shows the example for the service whole: the same lines.
readme_example=$root/readme-site1.ini
awk '/^```ini site1.ini$/ { inside = 1; next } inside && /^```$/ { exit } inside' \
    "$source_dir/README.md" >"$readme_example"
[ -s "$readme_example" ] || fail "README.md shows no \`\`\`ini site1.ini example"
diff -u "$readme_example" "$example" >&2 || fail "README.md's site1.ini is not the installed one"

# As the admin does: the example to /etc/ostrel/site1.ini with the device edited, here a
# pseudo-terminal that plays call records.
"$demo_device" >"$root/demo.out" &
demo_pid=$!
wait_for grep -q . "$root/demo.out" || fail "the demo device names no terminal"
terminal=$(head -n 1 "$root/demo.out")
mkdir -p "$root/etc/ostrel"
settings=$root/etc/ostrel/site1.ini
sed "s|^COM1=.*|COM1=$terminal|" "$example" >"$settings"
grep -qxF "COM1=$terminal" "$settings" || fail "the example names no COM1 device"

# What systemd gives the instance: LogsDirectory=ostrel/%i, StateDirectory=ostrel/%i,
# RuntimeDirectory=ostrel/%i, the settings of ExecStart.
grep -qx 'LogsDirectory=ostrel/%i' "$unit" || fail "the unit's log folder is not ostrel/%i"
exec_start=$(sed -n 's|^ExecStart=/usr/bin/ostrel-headless ||p' "$unit")
case "$exec_start" in
"--config /etc/ostrel/%i.ini" | "--config /etc/ostrel/%i.ini "*) ;;
*) fail "the unit's settings are not /etc/ostrel/%i.ini: $exec_start" ;;
esac
logs=$root/var/log/ostrel/site1
mkdir -p "$logs" "$root/var/lib/ostrel/site1" "$root/run/ostrel/site1"
chmod 0700 "$root/run/ostrel/site1"
LOGS_DIRECTORY=$logs STATE_DIRECTORY=$root/var/lib/ostrel/site1 \
    XDG_RUNTIME_DIR=$root/run/ostrel/site1 "$headless" --config "$settings" \
    2>"$root/recorder.err" &
recorder_pid=$!

day_file=$logs/ATS_$(date +%Y%m%d).log
has_a_line() { [ -f "$day_file" ] && grep -q $'\r$' "$day_file"; }
wait_for has_a_line || {
    cat "$root/recorder.err" >&2
    ls -lR "$root/var/log" "$root/etc/ostrel" >&2
    fail "no line recorded in $day_file"
}
kill -TERM "$recorder_pid"
status=0
wait "$recorder_pid" || status=$?
recorder_pid=
[ "$status" = 0 ] || {
    cat "$root/recorder.err" >&2
    fail "the recorder ended with status $status"
}

# The shipper's pattern, below the temporary root, takes the day file the recorder wrote.
pattern=$(sed -n 's|^ *file="\(.*\)"$|\1|p' "$site_conf")
[ -n "$pattern" ] || fail "no file= pattern in the site configuration"
shopt -s nullglob
# shellcheck disable=SC2206 # the pattern is a glob on purpose
matches=($root$pattern)
printf '%s\n' "${matches[@]}" | grep -qxF "$day_file" ||
    fail "the site's file=\"$pattern\" does not take $day_file (it takes: ${matches[*]:-nothing})"
echo "1 passed, 0 failed"
