#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; non-zero on any failure.
# The suite runs three times: a normal build, then under the address and undefined-behaviour
# sanitizers, then under the thread sanitizer (OSTREL_SANITIZERS=0 skips the last two).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/deps.sh
ostrel_install_deps build

# One format for every source file (.clang-format): an unformatted change fails here.
find about app bench controls demo desktop engine errors forms ini platform ports resources serial \
    settings tests text tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror

# The three builds are CMakePresets.json's; ctest gets its environment here, where the thread
# sanitizer's suppressions must be readable by every user.
build_and_test() {
    local preset=$1
    cmake --preset "$preset"
    cmake --build --preset "$preset" --parallel
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$(preset_folder "$preset")" \
        --output-on-failure --timeout 300 -j "$(nproc)"
}

preset_folder() {
    case $1 in
    normal) echo build ;;
    *) echo "build-$1" ;;
    esac
}

build_and_test normal
if [ "${OSTREL_SANITIZERS:-1}" != 0 ]; then
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 build_and_test asan
    # Tests run some copies as another user, who may not read a checkout in a private folder:
    # the suppressions go where every user can read them.
    suppressions=$(mktemp /tmp/ostrel-tsan-XXXXXX.supp)
    trap 'rm -f "$suppressions"' EXIT
    cp tests/tsan.supp "$suppressions"
    chmod 0644 "$suppressions"
    # A child that QProcess forks only sets itself up and execs, yet the sanitizer now and then
    # sees it start a thread there and kills it; races are looked for in the parent as before.
    TSAN_OPTIONS="suppressions=$suppressions second_deadlock_stack=1 die_after_fork=0" \
        build_and_test tsan
fi
