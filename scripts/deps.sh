# Debian packages the project needs; sourced by the build and test commands.

ostrel_build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev qt6-serialport-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n fonts-liberation libsystemd-dev libdbus-1-dev)
ostrel_test_packages=(clang-format libgtest-dev libgmock-dev faketime desktop-file-utils appstream dpkg-dev systemd rsyslog rsyslog-gnutls gnutls-bin dbus-daemon e2fsprogs prometheus-node-exporter prometheus)

# Installs whichever of the packages for the given purpose ("build" or "run") are missing.
ostrel_install_deps() {
    local wanted=("${ostrel_build_packages[@]}")
    [ "${1:-}" = build ] && wanted+=("${ostrel_test_packages[@]}")
    local missing=()
    for package in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
