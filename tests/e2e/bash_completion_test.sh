#!/usr/bin/env bash
# The shipped bash completion, sourced in a plain bash: its options are the program's own
# (as `ostrel --help` lists them), and a settings file is completed after --config.
# Usage: bash_completion_test.sh COMPLETION_FILE PROGRAM
set -u
completion=$1
program=$2
failures=0

source "$completion" || { echo "FAIL: cannot source $completion"; exit 1; }

# The completions for a command line whose last word is being completed.
complete_line() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _ostrel ostrel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' '
}

expect() {
    local what=$1 wanted=$2
    shift 2
    local got
    got=$(complete_line "$@")
    if [ "$got" != "$wanted" ]; then
        echo "FAIL: $what: '$*' completes to '$got', not '$wanted'"
        failures=$((failures + 1))
    fi
}

registered=$(complete -p ostrel 2>&1)
[ "$registered" = "complete -F _ostrel ostrel" ] ||
    { echo "FAIL: registered as '$registered'"; failures=$((failures + 1)); }

help_options=$("$program" --help | grep -oE '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+' |
    LC_ALL=C sort | paste -sd ' ')
[ -n "$help_options" ] || { echo "FAIL: no options in '$program --help'"; exit 1; }
expect "every option of --help" "$help_options" ostrel --
expect "every option of --help, from nothing" "$help_options" ostrel ''
expect "a started option" "--headless --help" ostrel --he
expect "options given are not offered again" "--config --help --metrics --version" ostrel --headless --demo -
expect "a word that is no option" "" ostrel demo

files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
mkdir "$files/sub"
touch "$files/site one.ini" "$files/site two.ini" "$files/other.ini"
cd "$files" || exit 1
expect "files after --config" "other.ini site one.ini site two.ini sub" ostrel --config ''
expect "a file name with a blank" "site one.ini site two.ini" ostrel --headless --config 'site'
expect "a file after --config=" "other.ini" ostrel --config = o
expect "files right after --config=" "other.ini site one.ini site two.ini sub" ostrel --config =
expect "options after the file" "--demo --headless --help --metrics --version" ostrel --config x.ini --
expect "files after --metrics" "other.ini site one.ini site two.ini sub" ostrel --headless --metrics ''
expect "a file after --metrics=" "other.ini" ostrel --metrics = o

[ "$failures" -eq 0 ] && echo "bash completion: all passed"
exit $((failures > 0))
