#!/bin/bash
# Side-by-side timing of the editor's picture operations on a 1920x1080 screenshot-like picture:
# ours in-process against ImageMagick 6's nearest equivalent inside its process, plus our effect
# previews against their 100 ms budget. See bench/README.md.
#
#   bench/compare_ops.sh BUILD_DIR [REPETITIONS]
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [REPETITIONS]}
reps=${2:-5}
tools="$build/bench"
for tool in parvello_bench_imaging parvello_ops; do
    [[ -x $tools/$tool ]] || { echo "$tools/$tool is missing: build it first" >&2; exit 1; }
done
command -v convert-im6.q16 >/dev/null || { echo "convert-im6.q16 is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tools/parvello_bench_imaging" --make-fixture "$work/shot.ppm"
convert-im6.q16 "$work/shot.ppm" "$work/shot.mpc"

# The best wall time in ms of REPS runs of the command: on a shared machine the best run is the
# one least disturbed by others.
best_ms() {
    local best="" start end took
    for ((i = 0; i < reps; i++)); do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        took=$(( (end - start) / 1000 ))
        [[ -z $best || $took -lt $best ]] && best=$took
    done
    awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

# ImageMagick's operation alone: its own memory-mapped format to nowhere, minus doing nothing.
im_floor=$(best_ms convert-im6.q16 "$work/shot.mpc" null:)
im_ms() {
    local total
    total=$(best_ms convert-im6.q16 "$work/shot.mpc" "$@" null:)
    awk -v a="$total" -v b="$im_floor" 'BEGIN { printf "%.1f", a - b }'
}

declare -A ours ours_cpu
while read -r name wall cpu; do
    ours[$name]=$wall
    ours_cpu[$name]=$cpu
done < <("$tools/parvello_ops" "$work/shot.ppm" "$reps")

echo "1920x1080 screenshot-like picture, best of $reps runs, wall ms"
printf '  %-44s %9s %9s %12s %7s\n' "operation (ImageMagick's equivalent)" "ours" "(cpu)" \
    "ImageMagick" "ratio"
row() {
    local name=$1 label=$2 theirs
    shift 2
    theirs=$(im_ms "$@")
    printf '  %-44s %9s %9s %12s %7s\n' "$label" "${ours[$name]}" "${ours_cpu[$name]}" "$theirs" \
        "$(awk -v a="$theirs" -v b="${ours[$name]}" 'BEGIN { printf "%.1f", a / b }')"
}
row negative "Negative (-negate)" -negate
row gray "ConvertToGray (-colorspace Gray)" -colorspace Gray
row flip "Flip vertical (-flip)" -flip
row rotate30 "Rotate 30, antialiased (-rotate 30)" -rotate 30
row resample "Resample Lanczos3 to 1280x720 (-resize)" -filter Lanczos -resize '1280x720!'
row colors256 "ConvertTo 256 (+dither -colors 256)" +dither -colors 256
row ordered "ConvertToBWOrdered (-ordered-dither o8x8)" -ordered-dither o8x8
row threshold "ConvertToBWThreshold auto (-threshold 50%)" -threshold 50%
row removenoise "RemoveNoise 10 passes (-despeckle)" -despeckle
row erode "Erode 3x3 (-morphology Erode Square:1)" -morphology Erode Square:1
row morphopen "Open 5x5 (-morphology Open Square:2)" -morphology Open Square:2
row fft "FFT, region removed, inverse (-fft -ift)" -fft -ift

echo
echo "Effect previews (recomputed on every change of a control; budget 100 ms)"
printf '  %-44s %9s %9s\n' "" "wall ms" "(cpu)"
for name in contrast hsv hsl rgb equalize fftregions userfilter bumpmap lens wave morphopen \
    rotate30; do
    printf '  %-44s %9s %9s\n' "$name" "${ours[$name]}" "${ours_cpu[$name]}"
done
echo "  (fftregions: the inverse alone; the forward transform is made once per picture)"
