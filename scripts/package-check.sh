#!/usr/bin/env bash
# Builds the Debian packages with dpkg-buildpackage (in a copy of the tracked files, so that
# nothing lands beside the repository), checks them with lintian, installs both on this
# machine, runs the installed programs briefly (their versions, then a few seconds of headless
# recording from the demo device) and removes the packages again. As root, on a machine where
# installing a package is fine.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/deps.sh
ostrel_install_deps run
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends lintian >/dev/null
apt-get build-dep -y -qq ./ >/dev/null

work=$(mktemp -d)
installed=()
cleanup() {
    if [ ${#installed[@]} -gt 0 ]; then
        echo "== removing the packages"
        # Purged, conffiles and all (/etc/ostrel/retention.conf); the system user stays, as
        # Debian leaves a package's users.
        dpkg -P "${installed[@]}" >/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/src/ostrel"
git ls-files -z | xargs -0 tar -cf - | tar -xf - -C "$work/src/ostrel"
(cd "$work/src/ostrel" && dpkg-buildpackage -b -us -uc -j4 >"$work/build.log" 2>&1) ||
    { tail -n 30 "$work/build.log"; exit 1; }
window=$(ls "$work"/src/ostrel_*_amd64.deb)
headless=$(ls "$work"/src/ostrel-headless_*_amd64.deb)
for package in "$window" "$headless"; do
    echo "== $package"
    dpkg-deb --info "$package" | grep -E '^ (Package|Version|Depends|Recommends):'
done
echo "== lintian"
lintian "$work"/src/ostrel_*_amd64.changes
echo "== the headless program links no window toolkit"
dpkg-deb -x "$headless" "$work/headless-tree"
if readelf -d "$work/headless-tree/usr/bin/ostrel-headless" | grep -E 'NEEDED.*(Gui|Widgets|DBus|dbus)'; then
    echo "ostrel-headless links a window toolkit or D-Bus"
    exit 1
fi

apt-get install -y -qq "$window" "$headless" >/dev/null
installed=(ostrel ostrel-headless)
echo "== installed: $(command -v ostrel) $(command -v ostrel-headless)"
ostrel --version
ostrel-headless --version
getent passwd ostrel >/dev/null || { echo "the package made no user ostrel"; exit 1; }
id -nG ostrel | grep -qw dialout || { echo "the user ostrel is not in dialout"; exit 1; }
[ "$(stat -c '%a %U %G' /etc/ostrel)" = "750 root ostrel" ] ||
    { echo "/etc/ostrel is not 0750 root:ostrel"; exit 1; }

echo "== an installed copy keeps its settings in the user's folders, also for root"
env -u XDG_CONFIG_HOME -u LANGUAGE LC_ALL=C.UTF-8 HOME="$work/home" ostrel --help |
    grep -qxF "Файл настроек: $work/home/.config/ostrel/ostrel.ini" ||
    { echo "the installed program does not use the user's settings file"; exit 1; }
echo "== it speaks English where asked, Qt's own texts included"
env -u LC_ALL -u LC_MESSAGES LANGUAGE=en LANG=en_US.UTF-8 ostrel --help | grep -q '^Usage: ostrel' ||
    { echo "the installed program does not speak English with LANGUAGE=en"; exit 1; }
env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=C ostrel --help | grep -q '^Использование: ostrel' ||
    { echo "the installed program does not speak Russian in the C locale"; exit 1; }
test -f /usr/share/doc/ostrel-headless/examples/site1.ini ||
    { echo "the example settings are not in /usr/share/doc/ostrel-headless/examples/"; exit 1; }

for program in "ostrel --headless" ostrel-headless; do
    echo "== $program: a demo run for 4 s"
    demo=$work/demo-${program%% *}
    mkdir -p "$demo"
    printf '[Log]\nedtLogPath_Text=%s/\n' "$demo" >"$demo/ostrel.ini"
    status=0
    # shellcheck disable=SC2086 # the program with its own option
    timeout -s TERM 4 $program --demo --config "$demo/ostrel.ini" || status=$?
    # timeout's own status when it had to stop the program; the program's otherwise
    [ "$status" = 124 ] || [ "$status" = 0 ] || { echo "failed with $status"; exit 1; }
    head -n 3 "$demo"/ATS_*.log
done
