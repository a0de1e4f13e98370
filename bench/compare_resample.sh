#!/bin/bash
# Side-by-side timing of Lanczos-3 resampling of a 1920x1080 screenshot-like picture: ours,
# ImageMagick 6 and libvips, plus the PNG decoding floor. See bench/README.md.
#
#   bench/compare_resample.sh BUILD_DIR [REPETITIONS]
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [REPETITIONS]}
reps=${2:-20}
tools="$build/bench"
for tool in parvello_bench_imaging parvello_resample; do
    [[ -x $tools/$tool ]] || { echo "$tools/$tool is missing: build it first" >&2; exit 1; }
done
for tool in convert-im6.q16 vips vipsthumbnail; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tools/parvello_bench_imaging" --make-fixture "$work/shot.ppm"
convert-im6.q16 "$work/shot.ppm" "$work/shot.png"
vips copy "$work/shot.png" "$work/shot.v"

# Mean wall time in milliseconds of REPS runs of the command.
wall_ms() {
    local start end
    start=$(date +%s.%N)
    for ((i = 0; i < reps; i++)); do "$@" >/dev/null 2>&1; done
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" -v n="$reps" 'BEGIN { printf "%.1f", (e - s) * 1000 / n }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

row() { printf '  %-48s %8s ms   %6s x ours in-process   %6s x ours whole\n' "$1" "$2" \
    "$(ratio "$2" "$ours_in")" "$(ratio "$2" "$ours_whole")"; }

echo "1920x1080 screenshot-like picture, $reps runs each, mean wall time per run"
png_floor=$(wall_ms vips copy "$work/shot.png" "$work/floor.v")
ppm_floor=$(wall_ms vips copy "$work/shot.ppm" "$work/floor.v")

for size in 800x450 209x118; do
    width=${size%x*}
    height=${size#*x}
    hscale=$(awk -v a="$width" 'BEGIN { printf "%.6f", a / 1920 }')
    vscale=$(awk -v a="$height" 'BEGIN { printf "%.6f", a / 1080 }')

    # In-process: the best of REPS calls into a reused picture, and the first call.
    line=$("$tools/parvello_resample" "$work/shot.ppm" "$work/ours.ppm" "$width" "$height" 5 "$reps")
    ours_first=$(sed -E 's/.*first ([0-9.]+) ms.*/\1/' <<<"$line")
    ours_in=$(sed -E 's/.*best of [0-9]+ ([0-9.]+) ms.*/\1/' <<<"$line")
    ours_whole=$(wall_ms "$tools/parvello_resample" "$work/shot.ppm" "$work/ours.ppm" "$width" "$height")

    echo
    echo "Lanczos-3 to $size"
    printf '  %-48s %8s ms\n' "ours, in-process (best of $reps, reused picture)" "$ours_in"
    printf '  %-48s %8s ms\n' "ours, in-process, first call (fresh memory)" "$ours_first"
    row "ours, whole process (PPM in, PPM out)" "$ours_whole"
    row "ImageMagick, PPM in, PPM out" \
        "$(wall_ms convert-im6.q16 "$work/shot.ppm" -filter Lanczos -resize "$size!" "$work/im.ppm")"
    row "ImageMagick, PNG in, PPM out" \
        "$(wall_ms convert-im6.q16 "$work/shot.png" -filter Lanczos -resize "$size!" "$work/im.ppm")"
    row "vips resize lanczos3, .v in, .v out" \
        "$(wall_ms vips resize "$work/shot.v" "$work/vips.v" "$hscale" --vscale "$vscale" --kernel lanczos3)"
    row "vips resize lanczos3 --gap 0 (no box pre-shrink)" \
        "$(wall_ms vips resize "$work/shot.v" "$work/vips.v" "$hscale" --vscale "$vscale" --kernel lanczos3 --gap 0)"
    row "vips resize lanczos3, PNG in, .v out" \
        "$(wall_ms vips resize "$work/shot.png" "$work/vips.v" "$hscale" --vscale "$vscale" --kernel lanczos3)"
    row "vipsthumbnail, PNG in, .v out" \
        "$(wall_ms vipsthumbnail "$work/shot.png" --size "$size!" -o "$work/thumb.v")"
done

echo
echo "Floors (no resampling)"
printf '  %-48s %8s ms\n' "vips copy PNG -> .v (PNG decode + process)" "$png_floor"
printf '  %-48s %8s ms\n' "vips copy PPM -> .v (process start + I/O)" "$ppm_floor"
