#!/usr/bin/env bash
# What each package pulls onto a minimal Debian 12: builds the packages, makes a
# `debootstrap --variant=minbase bookworm` system, and counts the packages and the installed
# size before and after installing ostrel-headless, and separately ostrel; on minbase as it is
# and on minbase with systemd, as a service box has. Each records a line from the demo
# device. Then everything is removed. As root, by hand (it downloads some 200 MB from the
# Debian mirror this machine's apt uses); not part of the test command.
#
#   bash scripts/footprint.sh            # prints one line per case
#   OSTREL_FOOTPRINT_KEEP=1 ...          # keeps the work folder (its path is printed)
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" = 0 ] || { echo "run as root" >&2; exit 1; }

source scripts/deps.sh
ostrel_install_deps run
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    debhelper dh-sequence-installsysusers debootstrap >/dev/null

work=$(mktemp -d /var/tmp/ostrel-footprint.XXXXXX)
# Unmounts whatever is mounted below the work folder; removes it only when nothing is left
# mounted there, so that a bound /dev is never removed with it.
unmount_all() {
    local target
    { findmnt -rn -o TARGET | grep -F "$work/" || true; } | sort -r | while read -r target; do
        umount -l "$target" || true
    done
}
cleanup() {
    unmount_all
    if findmnt -rn -o TARGET | grep -qF "$work/"; then
        echo "still mounted below $work: not removed" >&2
    elif [ -n "${OSTREL_FOOTPRINT_KEEP:-}" ]; then
        echo "kept: $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

echo "== building the packages in $work/src"
mkdir -p "$work/src/ostrel"
git ls-files -z | xargs -0 tar -cf - | tar -xf - -C "$work/src/ostrel"
(cd "$work/src/ostrel" && dpkg-buildpackage -b -us -uc -j4 >"$work/build.log" 2>&1) ||
    { tail -n 30 "$work/build.log"; exit 1; }
headless_deb=$(ls "$work"/src/ostrel-headless_*_amd64.deb)
window_deb=$(ls "$work"/src/ostrel_*_amd64.deb)

# The mirror this machine's apt uses (deb822 or one-line sources).
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -v security | head -n 1 || true)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' \
    /etc/apt/sources.list 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}
echo "== debootstrap --variant=minbase bookworm from $mirror"
debootstrap --variant=minbase bookworm "$work/minbase" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log"; exit 1; }
chroot "$work/minbase" apt-get update -qq

in_root() {
    local root=$1
    shift
    chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"
}
# "packages installed-MiB" of a root, as dpkg counts them.
measure() {
    in_root "$1" dpkg-query -W -f='${db:Status-Abbrev} ${Installed-Size}\n' |
        awk '$1 == "ii" { n++; kib += $2 } END { printf "%d %.1f", n, kib / 1024 }'
}
copy_root() {
    rm -rf "$2"
    cp -a "$1" "$2"
}
# A short run from the demo device inside the root, which must leave a recorded line.
record_demo() {
    local root=$1 program=$2
    mount -t proc proc "$root/proc"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    mkdir -p "$root/tmp/demo"
    printf '[Log]\nedtLogPath_Text=/tmp/demo/\n' >"$root/tmp/demo/ostrel.ini"
    local status=0
    # shellcheck disable=SC2086 # the program with its own option, "ostrel --headless"
    in_root "$root" timeout -s TERM 6 $program --demo --config /tmp/demo/ostrel.ini \
        2>"$root/tmp/demo/err" || status=$?
    umount "$root/dev/pts" "$root/dev" "$root/proc"
    [ "$status" = 0 ] || [ "$status" = 124 ] || { cat "$root/tmp/demo/err"; return 1; }
    local lines
    lines=$(cat "$root"/tmp/demo/ATS_*.log 2>/dev/null | grep -c $'\r$' || true)
    [ "$lines" -gt 0 ] || { cat "$root/tmp/demo/err"; return 1; }
    echo "$lines"
}

case_line() {
    local name=$1 base=$2 deb=$3 program=$4
    local root=$work/case
    copy_root "$base" "$root"
    read -r before_n before_mb <<<"$(measure "$root")"
    in_root "$root" dpkg-query -W -f='${Package}\n' | sort >"$work/before"
    cp "$deb" "$root/tmp/"
    in_root "$root" apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" \
        >"$work/$name.log" 2>&1 || { tail -n 20 "$work/$name.log"; return 1; }
    read -r after_n after_mb <<<"$(measure "$root")"
    in_root "$root" dpkg-query -W -f='${Package}\n' | sort >"$work/after"
    local lines
    lines=$(record_demo "$root" "$program")
    printf '%-32s %4d packages %7.1f MB -> %4d packages %7.1f MB: +%d packages, +%.1f MB; demo: %d lines\n' \
        "$name" "$before_n" "$before_mb" "$after_n" "$after_mb" "$((after_n - before_n))" \
        "$(echo "$after_mb - $before_mb" | bc)" "$lines"
    echo "    added: $(comm -13 "$work/before" "$work/after" | tr '\n' ' ')"
}

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends bc >/dev/null
echo "== minbase with systemd"
copy_root "$work/minbase" "$work/systemd"
in_root "$work/systemd" apt-get install -y -qq --no-install-recommends systemd systemd-sysv \
    >"$work/systemd.log" 2>&1 || { tail -n 20 "$work/systemd.log"; exit 1; }

echo "== figures (dpkg's installed sizes, MB = 1024 KiB)"
case_line "minbase + ostrel-headless" "$work/minbase" "$headless_deb" /usr/bin/ostrel-headless
case_line "minbase+systemd + ostrel-headless" "$work/systemd" "$headless_deb" /usr/bin/ostrel-headless
case_line "minbase + ostrel" "$work/minbase" "$window_deb" "/usr/bin/ostrel --headless"
case_line "minbase+systemd + ostrel" "$work/systemd" "$window_deb" "/usr/bin/ostrel --headless"
rm -rf "$work/case"

# The service itself, booted in a container (this machine's PID 1 is no systemd).
if [ -z "${OSTREL_FOOTPRINT_NO_BOOT:-}" ]; then
    bash scripts/service-boot-check.sh "$work/systemd" "$headless_deb"
fi
