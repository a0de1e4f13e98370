#!/bin/bash
# Side-by-side timing of Lanczos-3 resampling of a 1920x1080 screenshot-like picture: ours,
# ImageMagick 6 and libvips, plus the PNG decoding floor. See bench/README.md.
#
#   bench/compare_resample.sh BUILD_DIR [REPETITIONS]
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [REPETITIONS]}
reps=${2:-15}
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
convert-im6.q16 "$work/shot.ppm" "$work/shot.mpc"

# "WALL CPU": mean wall time and mean processor time (user + system, all threads) in
# milliseconds of REPS runs of the command. On a busy machine the processor time is the steadier.
measure() {
    local TIMEFORMAT='%3R %3U %3S' times
    times=$({ time for ((i = 0; i < reps; i++)); do "$@" >/dev/null 2>&1; done; } 2>&1)
    awk -v n="$reps" '{ printf "%.1f %.1f", $1 * 1000 / n, ($2 + $3) * 1000 / n }' <<<"$times"
}

# The best of REPS evaluation times that libvips reports itself (--vips-progress), in ms: its
# pipeline without the process start.
vips_eval_ms() {
    local best="" took
    for ((i = 0; i < reps; i++)); do
        took=$("$@" --vips-progress 2>&1 | sed -nE 's/.*done in ([0-9.]+)s.*/\1/p' | tail -1)
        best=$(awk -v a="$took" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
    done
    awk -v s="$best" 'BEGIN { printf "%.1f", s * 1000 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

header() {
    printf '  %-50s %9s %9s   %s\n' "" "wall ms" "cpu ms" "ratio to ours (wall, cpu): in-process | whole process"
}

# A row with ratios to ours in-process and as a whole process: label, then the command.
row() {
    local label=$1 wall cpu
    shift
    read -r wall cpu <<<"$(measure "$@")"
    printf '  %-50s %9s %9s   %5s %5s | %5s %5s\n' "$label" "$wall" "$cpu" \
        "$(ratio "$wall" "$ours_in_wall")" "$(ratio "$cpu" "$ours_in_cpu")" \
        "$(ratio "$wall" "$ours_wall")" "$(ratio "$cpu" "$ours_cpu")"
}

echo "1920x1080 screenshot-like picture, $reps runs each, mean time per run"
read -r png_wall png_cpu <<<"$(measure vips copy "$work/shot.png" "$work/floor.v")"
read -r ppm_wall ppm_cpu <<<"$(measure vips copy "$work/shot.ppm" "$work/floor.v")"

for size in 800x450 209x118; do
    width=${size%x*}
    height=${size#*x}
    hscale=$(awk -v a="$width" 'BEGIN { printf "%.6f", a / 1920 }')
    vscale=$(awk -v a="$height" 'BEGIN { printf "%.6f", a / 1080 }')

    # In-process: the best of REPS calls into a reused picture, and the first call.
    line=$("$tools/parvello_resample" "$work/shot.ppm" "$work/ours.ppm" "$width" "$height" 5 "$reps")
    read -r ours_first_wall ours_first_cpu ours_in_wall ours_in_cpu <<<"$(sed -E \
        's/.*first ([0-9.]+) ms \(cpu ([0-9.]+) ms\), best of [0-9]+ ([0-9.]+) ms \(cpu ([0-9.]+) ms\).*/\1 \2 \3 \4/' \
        <<<"$line")"
    read -r ours_wall ours_cpu <<<"$(measure "$tools/parvello_resample" "$work/shot.ppm" \
        "$work/ours.ppm" "$width" "$height")"

    echo
    echo "Lanczos-3 to $size"
    header
    printf '  %-50s %9s %9s\n' "ours, in-process, best of $reps into a reused picture" \
        "$ours_in_wall" "$ours_in_cpu"
    printf '  %-50s %9s %9s\n' "ours, in-process, first call (fresh memory)" \
        "$ours_first_wall" "$ours_first_cpu"
    row "ours, whole process (PPM in, PPM out)" \
        "$tools/parvello_resample" "$work/shot.ppm" "$work/ours.ppm" "$width" "$height"
    row "ImageMagick, PPM in, PPM out" \
        convert-im6.q16 "$work/shot.ppm" -filter Lanczos -resize "$size!" "$work/im.ppm"
    row "ImageMagick, PNG in, PPM out" \
        convert-im6.q16 "$work/shot.png" -filter Lanczos -resize "$size!" "$work/im.ppm"
    row "vips resize lanczos3, .v in, .v out" \
        vips resize "$work/shot.v" "$work/vips.v" "$hscale" --vscale "$vscale" --kernel lanczos3
    row "vips resize lanczos3 --gap 0 (no box pre-shrink)" \
        vips resize "$work/shot.v" "$work/vips.v" "$hscale" --vscale "$vscale" --kernel lanczos3 \
        --gap 0
    row "vips resize lanczos3, PNG in, .v out" \
        vips resize "$work/shot.png" "$work/vips.v" "$hscale" --vscale "$vscale" --kernel lanczos3
    row "vipsthumbnail, PNG in, .v out" \
        vipsthumbnail "$work/shot.png" --size "$size!" -o "$work/thumb.v"

    # Inside the process: ImageMagick's resize as the difference between resizing its own
    # memory-mapped format to nowhere and not resizing it; libvips' own evaluation time.
    read -r im_wall im_cpu <<<"$(measure convert-im6.q16 "$work/shot.mpc" -filter Lanczos \
        -resize "$size!" null:)"
    read -r im0_wall im0_cpu <<<"$(measure convert-im6.q16 "$work/shot.mpc" null:)"
    im_resize=$(awk -v a="$im_wall" -v b="$im0_wall" 'BEGIN { printf "%.1f", a - b }')
    vips_resize=$(vips_eval_ms vips resize "$work/shot.v" "$work/vips.v" "$hscale" \
        --vscale "$vscale" --kernel lanczos3)
    echo "  the resize alone, inside the process (wall ms):"
    printf '  %-50s %9s   %5s x ours\n' "  ImageMagick (mpc -resize null: minus mpc null:)" \
        "$im_resize" "$(ratio "$im_resize" "$ours_in_wall")"
    printf '  %-50s %9s   %5s x ours\n' "  vips resize .v -> .v, its own evaluation time" \
        "$vips_resize" "$(ratio "$vips_resize" "$ours_in_wall")"
done

echo
echo "Floors (no resampling)"
printf '  %-50s %9s %9s\n' "vips copy PNG -> .v (PNG decode + process)" "$png_wall" "$png_cpu"
printf '  %-50s %9s %9s\n' "vips copy PPM -> .v (process start + I/O)" "$ppm_wall" "$ppm_cpu"
printf '  %-50s %9s\n' "vips copy .v -> .v, its own evaluation time" \
    "$(vips_eval_ms vips copy "$work/shot.v" "$work/floor.v")"
