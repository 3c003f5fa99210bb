#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine, runs the installed program briefly
# (its version, then a few seconds of headless recording from the demo device) and removes
# the package again. As root, on a machine where installing a package is fine.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/deps.sh
ostrel_install_deps build

build_dir=${OSTREL_PACKAGE_BUILD_DIR:-build-package}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DOSTREL_TESTS=OFF \
    -DOSTREL_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel
(cd "$build_dir" && cpack -G DEB)
package=$(realpath "$(ls "$build_dir"/ostrel_*.deb | head -n 1)")
echo "== $package"
dpkg-deb --info "$package" | grep -E 'Package|Version|Depends|Recommends'

apt-get install -y -qq "$package" >/dev/null
trap 'dpkg -r ostrel >/dev/null' EXIT
echo "== installed: $(command -v ostrel)"
ostrel --version

work=$(mktemp -d)
trap 'dpkg -r ostrel >/dev/null; rm -rf "$work"' EXIT
echo "== an installed copy keeps its settings in the user's folders, also for root"
env -u XDG_CONFIG_HOME -u LANGUAGE LC_ALL=C.UTF-8 HOME="$work/home" ostrel --help |
    grep -qxF "Файл настроек: $work/home/.config/ostrel/ostrel.ini" ||
    { echo "the installed program does not use the user's settings file"; exit 1; }
echo "== it speaks English where asked, Qt's own texts included"
env -u LC_ALL -u LC_MESSAGES LANGUAGE=en LANG=en_US.UTF-8 ostrel --help | grep -q '^Usage: ostrel' ||
    { echo "the installed program does not speak English with LANGUAGE=en"; exit 1; }
env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=C ostrel --help | grep -q '^Использование: ostrel' ||
    { echo "the installed program does not speak Russian in the C locale"; exit 1; }
test -f /usr/share/doc/ostrel/examples/ostrel-headless.service ||
    { echo "the example service is not in /usr/share/doc/ostrel/examples/"; exit 1; }
echo "== headless demo run for 4 s"
status=0
timeout -s TERM 4 ostrel --headless --demo --config "$work/ostrel.ini" || status=$?
# timeout's own status when it had to stop the program; the program's otherwise
[ "$status" = 124 ] || [ "$status" = 0 ] || { echo "failed with $status"; exit 1; }
ls -l "$work/LogFiles"
head -n 3 "$work"/LogFiles/*.log
echo "== removing the package"
