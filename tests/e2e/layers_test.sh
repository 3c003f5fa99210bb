#!/usr/bin/env bash
# The house's layers: every production library links, and every file includes, only libraries
# below its own, in the order README's "Layout" gives. Fails naming each arrow that points up.
set -euo pipefail
cd "${1:?the source folder}"

# From the top down; a library may use any library to its right. Headless sits below the
# window's libraries, so that it can use none of them and links no widgets.
layers=(ostrel_app forms resources controls desktop_gui ostrel_headless demo engine settings
    serial desktop ports port_choices ini text platform errors app_info)

rank_of() {
    local i
    for i in "${!layers[@]}"; do
        if [ "${layers[$i]}" = "$1" ]; then
            echo "$i"
            return
        fi
    done
    echo -1
}

# The sources of each library, as its CMakeLists.txt lists them.
declare -A library_of
for folder in app forms resources controls demo engine settings serial desktop ports ini text \
    platform errors about; do
    library=
    while read -r line; do
        if [[ $line =~ ^add_library\(([a-z_]+) ]]; then
            library=${BASH_REMATCH[1]}
            line=${line#*(}
            line=${line#"$library"}
        fi
        [ -n "$library" ] || continue
        for word in $line; do
            word=${word%)}
            case $word in
            *.cpp | *.h) library_of[$folder/$word]=$library ;;
            esac
        done
        [[ $line == *')'* ]] && library=
    done <"$folder/CMakeLists.txt"
done

failures=0
up() {
    echo "arrow up: $1" >&2
    failures=$((failures + 1))
}

# Links between our libraries.
for list in */CMakeLists.txt; do
    case $list in tests/* | bench/* | tools/*) continue ;; esac
    tr '\n' ' ' <"$list" | grep -o 'target_link_libraries([^)]*)' | while read -r call; do
        call=${call#*(}
        call=${call%)}
        read -r -a words <<<"$call"
        from=$(rank_of "${words[0]}")
        [ "$from" -ge 0 ] || continue
        for word in "${words[@]:1}"; do
            to=$(rank_of "$word")
            if [ "$to" -ge 0 ] && [ "$to" -le "$from" ]; then
                echo "arrow up: ${words[0]} links $word" >&2
                echo x
            fi
        done
    done >/tmp/ostrel-layers-$$ || true
    failures=$((failures + $(wc -l </tmp/ostrel-layers-$$)))
    rm -f /tmp/ostrel-layers-$$
done

# Includes of our own headers.
for file in "${!library_of[@]}"; do
    from=$(rank_of "${library_of[$file]}")
    while read -r header; do
        [ -n "$header" ] || continue
        to_library=${library_of[$header]:-}
        if [ -z "$to_library" ]; then
            up "$file includes $header, which no library lists"
            continue
        fi
        [ "$to_library" = "${library_of[$file]}" ] && continue
        to=$(rank_of "$to_library")
        [ "$to" -gt "$from" ] || up "$file (${library_of[$file]}) includes $header ($to_library)"
    done < <(sed -n 's|^#include "\([a-z_]*/[a-z_]*\.h\)".*|\1|p' "$file")
done

[ "$failures" -eq 0 ] || exit 1
echo "no arrow points up (${#library_of[@]} files)"
