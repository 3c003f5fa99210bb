#!/usr/bin/env bash
# The English catalogue is complete and current: lupdate over the sources changes nothing in it
# and leaves no text untranslated; and the program speaks by the user's language, Russian unless
# English is asked for.
# Usage: translations_test.sh LUPDATE SOURCE_ROOT CATALOGUE PROGRAM FOLDER...
set -u
lupdate=$1 root=$2 catalogue=$3 program=$4
shift 4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$catalogue" "$work/current.ts"
(cd "$root" && "$lupdate" -silent -no-obsolete -locations none -source-language ru "$@" \
    -ts "$work/current.ts") || fail "lupdate failed"
if ! diff -u "$catalogue" "$work/current.ts" >"$work/diff"; then
    fail "the catalogue is not current (cmake --build build --target update_translations):"
    head -40 "$work/diff"
fi
if grep -n -B3 'type="unfinished"' "$work/current.ts" | grep '<source>' | head -20 | grep .; then
    fail "texts without an English translation (above)"
fi

expect_help() {
    local what=$1 wanted=$2
    shift 2
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE "$@" "$program" --help >"$work/help" 2>&1 ||
        fail "$what: --help ended with $?"
    grep -qF -- "$wanted" "$work/help" || { fail "$what: no '$wanted' in"; cat "$work/help"; }
}
expect_help "C locale" "Коды завершения:" LANG=C
expect_help "C locale, Qt's own" "Использование: ostrel" LANG=C
expect_help "Russian" "Коды завершения:" LANG=ru_RU.UTF-8 LANGUAGE=ru:en
expect_help "English" "Exit status:" LANGUAGE=en LANG=en_US.UTF-8
expect_help "English, Qt's own" "Usage: ostrel" LANG=en_GB.UTF-8
expect_help "German, then English" "Exit status:" LANG=de_DE.UTF-8 LANGUAGE=de:en
expect_help "German only" "Коды завершения:" LANG=de_DE.UTF-8
# As gettext: LANGUAGE counts only outside the C locale, so a service keeps its Russian.
expect_help "C locale with LANGUAGE" "Коды завершения:" LC_ALL=C.UTF-8 LANGUAGE=en
expect_help "C messages with LANGUAGE" "Коды завершения:" LC_MESSAGES=POSIX LANG=en_US.UTF-8 LANGUAGE=en
expect_help "LANGUAGE alone" "Коды завершения:" LANGUAGE=en
expect_help "English messages" "Exit status:" LC_MESSAGES=en_US.UTF-8 LANG=C

[ "$failures" -eq 0 ] && echo "translations: all checks passed"
[ "$failures" -eq 0 ]
