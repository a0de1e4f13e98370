#!/bin/bash
# The editor's commands on a 6000 x 4000 picture, from the menu item to the repainted view, side
# by side with ImageMagick 6 doing the same operation as a whole process on the same picture.
# See bench/README.md.
#
#   bench/editor/compare_commands.sh BUILD_DIR [REPETITIONS] [ZOOM]
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [REPETITIONS] [ZOOM]}
reps=${2:-3}
zoom=${3:-fit}
ours=$build/bench/editor/parvello_bench_commands
[[ -x $ours ]] || { echo "$ours is missing: build parvello_bench_commands first" >&2; exit 1; }
command -v convert-im6.q16 >/dev/null || { echo "convert-im6.q16 is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The picture both sides work on: the benchmark's own screenshot-like picture as PNG.
png=$work/shot.png
"$ours" --make-fixture "$png"
convert-im6.q16 "$png" "$work/shot.ppm"

# Best wall and CPU (user + system) ms of REPS runs of a whole process.
best_process() {
    local best_wall="" best_cpu="" out wall cpu
    for ((i = 0; i < reps; i++)); do
        /usr/bin/time -o "$work/time" -f '%e %U %S' "$@" >/dev/null 2>&1
        out=$(tail -1 "$work/time")
        wall=$(awk '{ printf "%.0f", $1 * 1000 }' <<<"$out")
        cpu=$(awk '{ printf "%.0f", ($2 + $3) * 1000 }' <<<"$out")
        if [[ -z $best_wall || $wall -lt $best_wall ]]; then
            best_wall=$wall
            best_cpu=$cpu
        fi
    done
    echo "$best_wall $best_cpu"
}

declare -A wall cpu uwall rwall rcpu
while read -r name w c uw _ rw rc; do
    [[ $name == \#* || $name == command ]] && continue
    wall[$name]=$w
    cpu[$name]=$c
    uwall[$name]=$uw
    rwall[$name]=$rw
    rcpu[$name]=$rc
done < <(TMPDIR=$work "$ours" "$png" "$reps" "$zoom")

echo "6000 x 4000 screenshot-like picture, view at zoom '$zoom', best of $reps, ms"
echo "ours: menu item (or the dialog's OK) to repainted view, in the editor window"
echo "ImageMagick: 'convert IN OPERATION OUT' as a whole process, PNG to PNG and PPM to PPM"
printf '%-10s %8s %8s | %8s %8s %6s %6s | %8s %8s %6s %6s | %8s | %8s %8s\n' command wall \
    cpu png_wall png_cpu ratio cpu_r ppm_wall ppm_cpu ratio cpu_r undo row_wall row_cpu
row() {
    local name=$1
    shift
    local png_t ppm_t
    read -r pw pc < <(best_process convert-im6.q16 "$png" "$@" "$work/out.png")
    read -r mw mc < <(best_process convert-im6.q16 "$work/shot.ppm" "$@" "$work/out.ppm")
    printf '%-10s %8s %8s | %8s %8s %6s %6s | %8s %8s %6s %6s | %8s | %8s %8s\n' "$name" \
        "${wall[$name]}" "${cpu[$name]}" "$pw" "$pc" \
        "$(awk -v a="$pw" -v b="${wall[$name]}" 'BEGIN { printf "%.1f", a / b }')" \
        "$(awk -v a="$pc" -v b="${cpu[$name]}" 'BEGIN { printf "%.1f", a / b }')" \
        "$mw" "$mc" \
        "$(awk -v a="$mw" -v b="${wall[$name]}" 'BEGIN { printf "%.1f", a / b }')" \
        "$(awk -v a="$mc" -v b="${cpu[$name]}" 'BEGIN { printf "%.1f", a / b }')" \
        "${uwall[$name]}" "${rwall[$name]}" "${rcpu[$name]}"
}
row negative -negate
row gray -colorspace Gray
row vflip -flip
row hflip -flop
row rot90 -rotate -90
row rot270 -rotate 90
row clear -evaluate set 100%
row rotate30 -rotate -30
row resample -filter Lanczos -resize '3000x2000!'
row colors256 +dither -colors 256
row threshold -threshold 50%
row ordered -ordered-dither o8x8
row contrast -brightness-contrast 0x30
echo "ratio: ImageMagick's time over ours (above 1: ours is faster); undo: wall ms of Undo;"
echo "row: the command run again on its own result, as when editing goes on"
