#!/usr/bin/env bash
# Fails when a source file includes a folder above its own. The folders of src/ stand on each
# other in the order below, from the ground up; a folder may include itself and any folder
# below it, never one above it or a neighbour on its own floor.
#
#   check_layers.sh SRC_DIR
set -euo pipefail
src="${1:?usage: check_layers.sh SRC_DIR}"

floors=(
    "imaging"
    "settings"
    "platform"
    "ui"
    "capture"
    "presentation"
    "output"
    "playback"
    "editor"
    "designer"
    "instance"
    "app tool"
)

declare -A floor_of
for i in "${!floors[@]}"; do
    for folder in ${floors[$i]}; do
        floor_of[$folder]=$i
    done
done

status=0
for dir in "$src"/*/; do
    folder="$(basename "$dir")"
    if [[ -z "${floor_of[$folder]+set}" ]]; then
        echo "src/$folder: not in the folder order of $(basename "$0"); give it its floor"
        status=1
    fi
done

while IFS=: read -r file line text; do
    folder="${file#"$src"/}"
    folder="${folder%%/*}"
    included="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")"
    [[ "$included" == "$folder" ]] && continue
    # Includes of the folder's own files by a plain name, and generated headers, have no folder.
    [[ -z "${floor_of[$included]+set}" ]] && continue
    [[ -z "${floor_of[$folder]+set}" ]] && continue
    if ((floor_of[$included] >= floor_of[$folder])); then
        echo "${file#"$src"/}:$line: $folder includes $included, which does not stand below it"
        status=1
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$src" \
             --include='*.h' --include='*.cpp' --include='*.c' --include='*.h.in')

if ((status == 0)); then
    echo "every include stands on a lower floor"
fi
exit $status
