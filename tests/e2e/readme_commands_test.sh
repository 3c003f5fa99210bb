#!/usr/bin/env bash
# The shell blocks of README.md's "Run it" and "Languages", as a user types them after the run
# command on a fresh clone: what they run from build-app/ exists where the run command builds
# it (here the test's build tree, the same layout), takes the options the README gives, and
# prints what the README shows; the run command builds every program they name. A command the
# test cannot run without staying (a window, a recorder, a rebuild) runs with --help instead,
# or has its script, target or options checked.
# Usage: readme_commands_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
readme=$source_dir/README.md
run_script=$source_dir/scripts/run.sh
failures=0
checked=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

root=$(mktemp -d)
demo_pid=
cleanup() {
    if [ -n "$demo_pid" ]; then
        kill "$demo_pid" 2>/dev/null || true
        wait "$demo_pid" 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap cleanup EXIT
mkdir -m 0700 "$root/run"
# Nothing the commands start reaches the user's home, runtime folder or display; the locale is
# only what a command sets, as in a fresh terminal.
no_display=(env -i "PATH=$PATH" "HOME=$root" "XDG_RUNTIME_DIR=$root/run"
    "XDG_CONFIG_HOME=$root/config" "XDG_STATE_HOME=$root/state")
# A sanitizer build's settings (suppressions) go through.
for sanitizer in ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS LSAN_OPTIONS; do
    if [ -n "${!sanitizer:-}" ]; then
        no_display+=("$sanitizer=${!sanitizer}")
    fi
done
hermetic=("${no_display[@]}" QT_QPA_PLATFORM=offscreen)

# The blocks of one "## " section: "```sh" opens one, each command on one line (continuations
# joined, comments taken off); "```text" blocks are kept as "=> line", what the command
# before printed.
section_commands() {
    awk -v wanted="$1" '
        /^## / { inside = ($0 == "## " wanted); next }
        !inside { next }
        /^```sh$/ { kind = "sh"; next }
        /^```text$/ { kind = "text"; next }
        /^```/ { kind = ""; next }
        kind == "text" { print "=> " $0; next }
        kind == "sh" {
            line = $0
            sub(/[ \t]+#.*$/, "", line)
            if (line ~ /\\$/) { sub(/\\$/, "", line); pending = pending line; next }
            line = pending line; pending = ""
            if (line ~ /[^ \t]/) print line
        }' "$readme"
}

help_text=$("${hermetic[@]}" timeout 60 "$build_dir/app/ostrel" --help) ||
    fail "ostrel --help failed"
# The targets the run command builds, and the folder it builds them in.
# shellcheck disable=SC2016 # the script's own words, not expanded here
built_targets=$(sed -n 's/^cmake --build "$build_dir" .*--target //p' "$run_script")
[ -n "$built_targets" ] || fail "scripts/run.sh builds no named target"
# shellcheck disable=SC2016
grep -q '^build_dir=${OSTREL_BUILD_DIR:-build-app}$' "$run_script" ||
    fail "scripts/run.sh no longer builds in build-app/"

# Every --option of a README command is one the program's --help lists.
check_options() {
    local what=$1 help=$2
    shift 2
    local word
    for word in "$@"; do
        case "$word" in
        --*)
            grep -qE -- "(^|[ ,])${word%%=*}([ =]|$)" <<<"$help" ||
                fail "$what: $word is no option of its --help"
            ;;
        esac
    done
}

# A program from build-app/: built by the run command, there in the build tree, started with
# the README's variables. It would stay (a window, a recorder, a device), so it runs with
# --help and --version, which end at once.
check_built_program() {
    local line=$1 variables=$2 program=$3
    shift 3
    local relative=${program#build-app/}
    local name=${relative##*/}
    [[ " $built_targets " == *" $name "* ]] ||
        fail "$line: scripts/run.sh does not build $name (it builds: $built_targets)"
    local binary=$build_dir/$relative
    if [ ! -x "$binary" ]; then
        fail "$line: $relative is not in the build tree"
        return
    fi
    local help
    # shellcheck disable=SC2086 # the README's VAR=value words, one by one
    if ! help=$("${hermetic[@]}" $variables timeout 60 "$binary" --help 2>&1); then
        fail "$line: --help failed: $help"
        return
    fi
    check_options "$line" "$help" "$@"
    # The variables the README sets for a language take effect as it says.
    case " $variables " in
    *" LANGUAGE=en "*)
        grep -q '^Usage:' <<<"$help" || fail "$line: --help is not English: $help"
        ;;
    esac
    if [ "$name" = ostrel ]; then
        # shellcheck disable=SC2086
        "${hermetic[@]}" $variables timeout 60 "$binary" --version >/dev/null ||
            fail "$line: --version failed"
    fi
}

# The demo device really runs: its first lines are what the README shows after it.
check_demo_device_output() {
    local line=$1
    shift
    local expected=("$@")
    if [ ${#expected[@]} -eq 0 ]; then
        fail "$line: the README shows nothing it prints"
        return
    fi
    "${hermetic[@]}" "$build_dir/tools/ostrel-demo-device" >"$root/demo.out" 2>"$root/demo.err" &
    demo_pid=$!
    local tries=0
    while [ "$(wc -l <"$root/demo.out")" -lt ${#expected[@]} ] && [ $tries -lt 600 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    local device
    device=$(head -n 1 "$root/demo.out")
    [ -c "$device" ] || fail "$line: its first line is no terminal: $device"
    local got
    got=$(head -n ${#expected[@]} "$root/demo.out" | sed -E 's|/dev/pts/[0-9]+|/dev/pts/N|g')
    local shown
    shown=$(printf '%s\n' "${expected[@]}" | sed -E 's|/dev/pts/[0-9]+|/dev/pts/N|g')
    [ "$got" = "$shown" ] || fail "$line: prints
$got
where the README shows
$shown"
    kill "$demo_pid"
    wait "$demo_pid" 2>/dev/null || true
    demo_pid=
}

check_command() {
    local line=$1
    shift
    local outputs=("$@")
    local words
    read -ra words <<<"$line"
    case "$line" in
    *\"* | *\'* | *'$'* | *'|'* | *';'* | *'&'* | *'<'* | *'>'*)
        fail "$line: quotes or shell syntax; teach this test to check it"
        return
        ;;
    esac
    local variables=""
    while [[ ${words[0]} =~ ^[A-Z_]+=.*$ ]]; do
        variables+=" ${words[0]}"
        words=("${words[@]:1}")
    done
    checked=$((checked + 1))
    case "${words[0]}" in
    bash)
        # A script of the repository; the run command itself installs and builds, which the
        # test cannot, so its options are the program's, which it passes on.
        local script=$source_dir/${words[1]}
        [ -f "$script" ] || { fail "$line: no ${words[1]}"; return; }
        bash -n "$script" || fail "$line: ${words[1]} does not parse"
        if [ "${words[1]}" = scripts/run.sh ]; then
            check_options "$line" "$help_text" "${words[@]:2}"
        fi
        ;;
    build-app/*)
        check_built_program "$line" "$variables" "${words[@]}"
        if [ "${words[0]}" = build-app/tools/ostrel-demo-device ]; then
            check_demo_device_output "$line" "${outputs[@]}"
        fi
        ;;
    cmake)
        # A rebuild: in the folder the run command made, of a target the build has.
        if [ "${words[1]}" != --build ] || [ "${words[2]}" != build-app ] ||
            [ "${words[3]}" != --target ]; then
            fail "$line: not a build of a target in build-app/"
            return
        fi
        local target
        for target in "${words[@]:4}"; do
            cmake --build "$build_dir" --target help | grep -q "^$target:" ||
                fail "$line: the build has no target $target"
        done
        ;;
    *)
        fail "$line: not known to this test; teach it how to run or check the command"
        ;;
    esac
}

for section in "Run it" "Languages"; do
    mapfile -t entries < <(section_commands "$section")
    [ ${#entries[@]} -gt 0 ] || fail "README.md has no shell blocks under \"## $section\""
    for ((i = 0; i < ${#entries[@]}; i++)); do
        entry=${entries[i]}
        if [[ $entry == "=> "* ]]; then
            continue
        fi
        outputs=()
        for ((j = i + 1; j < ${#entries[@]}; j++)); do
            [[ ${entries[j]} == "=> "* ]] || break
            outputs+=("${entries[j]#=> }")
        done
        check_command "$entry" "${outputs[@]}"
    done
done

# The run command, the first command of all, builds what the others run.
[ "$(section_commands "Run it" | head -n 1)" = "bash scripts/run.sh --demo" ] ||
    fail "\"Run it\" no longer starts with the run command"

# Without a display the window program ends at once and points to the recorder without one.
status=0
"${no_display[@]}" LC_ALL=C.UTF-8 timeout 60 "$build_dir/app/ostrel" \
    2>"$root/no-display.err" || status=$?
[ "$status" -eq 1 ] || fail "without a display the program ended with $status, not 1"
grep -q -- "$build_dir/app/ostrel --headless" "$root/no-display.err" ||
    fail "without a display it does not point to --headless: $(cat "$root/no-display.err")"

echo "$checked commands checked, $failures failed"
[ "$failures" -eq 0 ]
