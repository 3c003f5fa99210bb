#!/bin/bash
# The retention script against a temporary tree of a site's and a centre's day files, whose
# ages are set with touch -d: what it compresses still reads back byte for byte, what it
# deletes is old, and today's, recent and other files stay as they were; a bad setting or
# folder is refused with nothing changed.
#   retention_test.sh SCRIPT
set -euo pipefail

script="$1"
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
failed=0

fail() {
    echo "FAIL: $*"
    failed=1
}

# A day name DAYS days ago (yyyymmdd, the recorder's default form).
day() { date -d "$1 days ago" +%Y%m%d; }
# A file of call records with the bytes that must survive: CR LF, a zero byte, 0xFF and
# windows-1251 text; its last change DAYS days ago.
make_day_file() {
    local file="$1" days="$2"
    mkdir -p -- "$(dirname -- "$file")"
    {
        for i in $(seq 1 200); do
            printf '02.01.27 10:%02d 201 01 OUT 84951234567  00:03:12\r\n' "$((i % 60))"
        done
        printf 'a\0b\xff \xc7\xe2\xee\xed\xee\xea\r\n'
    } >"$file"
    chmod 0640 -- "$file"
    touch -d "$days days ago" -- "$file"
}
# What the tree holds: every path with its type, size, mode and last change.
snapshot() { (cd "$1" && find . -printf '%p %y %s %m %T@ %l\n' | sort); }

# Today's name must stay today's while the test runs (a few seconds): not across midnight.
while [ "$(date +%H%M)" = 2359 ]; do
    sleep 1
done

root="$work/root"
site="$root/log/ostrel"
centre="$root/log/ostrel-centre"
keep="$work/kept" # the originals, to compare what comes back
mkdir -p -- "$keep" "$site/site1" "$site/site2" "$centre/site1/site1"

old=$(day 10)
recent=$(day 3)
ancient=$(day 400)
today=$(date +%Y%m%d)

make_day_file "$site/site1/ATS_$old.log" 10
make_day_file "$site/site1/ATS_$old.txt" 10
cp -p -- "$site/site1/ATS_$old.log" "$keep/old.log"
cp -p -- "$site/site1/ATS_$old.txt" "$keep/old.txt"
make_day_file "$site/site1/ATS_$recent.log" 3
make_day_file "$site/site1/ATS_$today.log" 0
# Today's by name, though its last change says otherwise (a clock set back): never touched.
make_day_file "$site/site2/ATS_$today.txt" 10
# Old by name, but written an hour ago (the copy is completed just after midnight).
make_day_file "$site/site2/ATS_$(day 9).txt" 0
touch -d '1 hour ago' -- "$site/site2/ATS_$(day 9).txt"
make_day_file "$site/site1/ATS_$ancient.log" 400
make_day_file "$site/site1/ATS_$(day 401).txt" 401
gzip -- "$site/site1/ATS_$(day 401).txt"
make_day_file "$site/site2/ATS_$(day 402).log" 402
gzip -- "$site/site2/ATS_$(day 402).log"
# Not day files: no eight-digit day before the suffix, or another suffix.
make_day_file "$site/site1/notes.log" 400
make_day_file "$centre/unfiled.log" 400
make_day_file "$site/site1/ATS_$old.log.bak" 400
make_day_file "$site/site1/ATS_${old}x.log" 400
# A link to an old day file outside the tree: neither the link nor its target is touched.
make_day_file "$work/outside/ATS_$old.log" 10
ln -s -- "$work/outside/ATS_$old.log" "$site/site2/ATS_$(day 11).log"
# The centre: a compressed day that got late lines from a site that was away.
make_day_file "$centre/site1/site1/$old.log" 12
cp -p -- "$centre/site1/site1/$old.log" "$keep/centre-first.log"
gzip -- "$centre/site1/site1/$old.log"
make_day_file "$centre/site1/site1/$old.log" 10
printf 'late\r\n' >>"$centre/site1/site1/$old.log"
touch -d '10 days ago' -- "$centre/site1/site1/$old.log"
cat -- "$keep/centre-first.log" "$centre/site1/site1/$old.log" >"$keep/centre-joined.log"
centre_late_time=$(stat -c %Y -- "$centre/site1/site1/$old.log")

untouched=(
    "site1/ATS_$recent.log" "site1/ATS_$today.log" "site2/ATS_$today.txt"
    "site2/ATS_$(day 9).txt" "site1/notes.log" "site1/ATS_$old.log.bak"
    "site1/ATS_${old}x.log" "site2/ATS_$(day 11).log"
)
declare -A before
for file in "${untouched[@]}"; do
    before[$file]=$(cd "$site" && find "$file" -printf '%y %s %m %T@ %l')
done
unfiled_before=$(find "$centre/unfiled.log" -printf '%s %T@')
outside_before=$(find "$work/outside" -printf '%p %s %T@\n')

config="$work/retention.conf"
write_config() {
    {
        echo '# a comment'
        echo
        printf '%s\n' "$@"
    } >"$config"
}

# --- A dry run lists and changes nothing.
write_config COMPRESS_AFTER_DAYS=7 KEEP_DAYS=365 "FOLDERS=\"$site $centre/ $root/missing\""
tree_before=$(snapshot "$root")
if ! out=$("$script" --config "$config" --dry-run 2>&1); then
    fail "dry run failed: $out"
fi
[ "$(snapshot "$root")" = "$tree_before" ] || fail "a dry run changed the tree"
grep -q "сжался бы $site/site1/ATS_$old.log" <<<"$out" || fail "dry run does not list: $out"

# --- A folder another run is working on (holding its lock) is left to that run.
write_config COMPRESS_AFTER_DAYS=7 KEEP_DAYS=365 "FOLDERS=\"$site\""
out=$(flock "$site" "$script" --config "$config" 2>&1) || fail "a run beside another failed: $out"
[ "$(snapshot "$root")" = "$tree_before" ] || fail "a run beside another changed its folder"
grep -q "$site: занята другим запуском" <<<"$out" || fail "a folder in use is not reported: $out"

# --- The real run.
write_config COMPRESS_AFTER_DAYS=7 KEEP_DAYS=365 "FOLDERS=\"$site $centre/ $root/missing\""
if ! out=$("$script" --config "$config" 2>&1); then
    fail "the run failed: $out"
fi
echo "$out"

for name in log txt; do
    packed="$site/site1/ATS_$old.$name.gz"
    if [ -e "$site/site1/ATS_$old.$name" ] || [ ! -f "$packed" ]; then
        fail "ATS_$old.$name not compressed"
        continue
    fi
    zcat -- "$packed" | cmp -s - "$keep/old.$name" || fail "$packed does not read back byte for byte"
    [ "$(stat -c '%Y %a' -- "$packed")" = "$(stat -c %Y -- "$keep/old.$name") 640" ] ||
        fail "$packed lost its time or mode: $(stat -c '%Y %a' -- "$packed")"
done
zgrep -q 'OUT 84951234567' "$site/site1/ATS_$old.log.gz" || fail "zgrep does not find a record"
for gone in "site1/ATS_$ancient.log" "site1/ATS_$(day 401).txt.gz" "site2/ATS_$(day 402).log.gz"; do
    [ ! -e "$site/$gone" ] || fail "$gone (older than the days kept) not deleted"
done
for file in "${untouched[@]}"; do
    [ "$(cd "$site" && find "$file" -printf '%y %s %m %T@ %l' 2>/dev/null)" = "${before[$file]}" ] ||
        fail "$file was changed"
    [ ! -e "$site/$file.gz" ] || fail "$file.gz made"
done
[ "$(find "$centre/unfiled.log" -printf '%s %T@')" = "$unfiled_before" ] || fail "unfiled.log changed"
[ "$(find "$work/outside" -printf '%p %s %T@\n')" = "$outside_before" ] || fail "the link's target changed"
centre_packed="$centre/site1/site1/$old.log.gz"
if [ -e "$centre/site1/site1/$old.log" ]; then
    fail "the centre's late lines were not added to $centre_packed"
else
    zcat -- "$centre_packed" | cmp -s - "$keep/centre-joined.log" ||
        fail "$centre_packed does not hold the first and the late lines in order"
    [ "$(stat -c %Y -- "$centre_packed")" = "$centre_late_time" ] ||
        fail "$centre_packed does not keep its last change's time"
fi
grep -q "$root/missing: нет такой папки" <<<"$out" || fail "a missing folder is not reported"
grep -q 'сжато файлов: 3, удалено: 3, с ошибкой: 0' <<<"$out" || fail "no summary: $out"

# --- A second run finds nothing more to do.
tree_before=$(snapshot "$root")
out=$("$script" --config "$config" 2>&1) || fail "the second run failed: $out"
[ "$(snapshot "$root")" = "$tree_before" ] || fail "the second run changed the tree"
grep -q 'сжато файлов: 0, удалено: 0' <<<"$out" || fail "second run: $out"

# --- Bad settings and folders: refused (status 2) with the reason, nothing changed. Each
# case makes every old file a candidate, so any change would show.
ln -s -- "$site" "$root/link"
mkdir -p -- "$root/other"
make_day_file "$root/other/ATS_$ancient.log" 400
bad_cases=(
    "COMPRESS_AFTER_DAYS=abc|COMPRESS_AFTER_DAYS=abc: ожидается число дней"
    "COMPRESS_AFTER_DAYS=-3|COMPRESS_AFTER_DAYS=-3: ожидается число дней"
    "KEEP_DAYS=1|KEEP_DAYS=1: не меньше 2 дней"
    "KEEP_DAYS=36501|больше 36500 дней"
    "KEEP_DAYS=99999999999999999999999|больше 36500 дней"
    "COMPRESS_AFTER_DAYS=0x10|ожидается число дней"
    "KEEP_DAY=30|неизвестный ключ KEEP_DAY"
    "KEEP_DAYS 30|ожидается КЛЮЧ=значение"
    "FOLDERS=\$(touch $work/ran)|значение в кавычках"
    "FOLDERS=\"\$(touch $work/ran)\"|нужен абсолютный путь"
    "FOLDERS=log/ostrel|log/ostrel: нужен абсолютный путь"
    "FOLDERS=/|FOLDERS: /: системная папка"
    "FOLDERS=//|путь с . или .. или //"
    "FOLDERS=/var/log/|FOLDERS: /var/log: системная папка"
    "FOLDERS=\"$root/other $site/../ostrel\"|путь с . или .. или //"
    "FOLDERS=\"$root/other $root/link\"|$root/link: ссылка"
    "FOLDERS=\"$root/other $site/site1/ATS_$recent.log\"|не папка"
    "FOLDERS=\"\"|не указано ни одной папки"
)
tree_before=$(snapshot "$root")
for case in "${bad_cases[@]}"; do
    line="${case%%|*}"
    reason="${case#*|}"
    write_config COMPRESS_AFTER_DAYS=2 KEEP_DAYS=2 "FOLDERS=\"$root/other\"" "$line"
    status=0
    out=$("$script" --config "$config" 2>&1) || status=$?
    [ "$status" -eq 2 ] || fail "[$line]: status $status, not 2: $out"
    grep -qF -- "$reason" <<<"$out" || fail "[$line]: no \"$reason\" in: $out"
    grep -q 'ничего не изменено' <<<"$out" || fail "[$line]: does not say nothing changed"
done
[ "$(snapshot "$root")" = "$tree_before" ] || fail "a refused setting changed the tree"
[ ! -e "$work/ran" ] || fail "a value in the settings was run as a command"
status=0
# (a dry run: the defaults name the machine's own folders)
out=$("$script" --config "$work/no-such-file" --dry-run 2>&1) || status=$?
if [ "$status" -ne 0 ] || ! grep -q 'по умолчанию' <<<"$out"; then
    fail "a missing settings file does not give the defaults: $out"
fi
status=0
out=$("$script" --config "$root" 2>&1) || status=$?
if [ "$status" -ne 2 ] || ! grep -q 'не обычный файл' <<<"$out"; then
    fail "a folder as settings: $out"
fi

# --- A folder that takes no writes (what the sandbox makes of one missing from
# ReadWritePaths=) is refused before anything changes. Needs root and a mount namespace.
if [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
    write_config COMPRESS_AFTER_DAYS=2 KEEP_DAYS=2 "FOLDERS=\"$root/other $site\""
    status=0
    # shellcheck disable=SC2016 # the inner shell expands its own arguments
    out=$(unshare --mount bash -c 'mount --bind -o ro "$1" "$1" && exec "$2" --config "$3"' \
        _ "$site" "$script" "$config" 2>&1) || status=$?
    if [ "$status" -ne 2 ] || ! grep -q "$site: папка не принимает запись" <<<"$out"; then
        fail "a read-only folder: status $status: $out"
    fi
    [ "$(snapshot "$root")" = "$tree_before" ] || fail "a read-only folder's run changed the tree"
else
    echo "skipped: the read-only folder needs root and unshare --mount"
fi

[ "$failed" -eq 0 ] && echo "retention: all passed"
exit "$failed"
