#!/usr/bin/env bash
# Side-by-side timings and sizes of 100-slide PDF brochures, printed as a table. Not run by CI.
#
#   bench/pdf/run.sh [BUILD_DIR] [REPETITIONS]      (defaults: build/release, 3)
#
# Needs parvello-tool and parvello_bench_presentation built in BUILD_DIR (Release), ImageMagick 6
# (convert-im6.q16, montage-im6.q16) and img2pdf.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
reps=${2:-3}
tool=$build/bin/parvello-tool
bench=$build/bench/presentation/parvello_bench_presentation
for program in "$tool" "$bench" /usr/bin/convert-im6.q16 /usr/bin/montage-im6.q16 /usr/bin/img2pdf; do
    [ -x "$program" ] || { echo "run.sh: $program is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The best wall time and the best processor time (user + system, children included) of the
# repetitions, in milliseconds; the machine is shared, so the least disturbed run counts.
best_ms() {
    local best_wall=999999999 best_cpu=999999999 i line wall cpu
    for ((i = 0; i < reps; i++)); do
        line=$( { TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1 )
        wall=$(awk '{ printf "%d", $1 * 1000 }' <<<"$line")
        cpu=$(awk '{ printf "%d", ($2 + $3) * 1000 }' <<<"$line")
        (( wall < best_wall )) && best_wall=$wall
        (( cpu < best_cpu )) && best_cpu=$cpu
    done
    echo "$best_wall $best_cpu"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
kb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.0f", b / 1024 }'; }

count=100
distinct=10
echo "Making $distinct screenshot-like 1920 x 1080 pictures and their 800 x 600 JPEGs..." >&2
"$bench" pictures "$work/png" "$distinct" >/dev/null
mkdir -p "$work/jpg"
pngs=()
jpgs=()
for ((i = 0; i < count; i++)); do
    src=$(ls "$work/png"/*.png | sed -n "$(( i % distinct + 1 ))p")
    pngs+=("$src")
    jpg=$(printf '%s/jpg/slide-%03d.jpg' "$work" "$i")
    if (( i < distinct )); then
        convert-im6.q16 "$src" -resize '800x600!' -quality 50 "$jpg"
    else
        cp "$(printf '%s/jpg/slide-%03d.jpg' "$work" $(( i % distinct )))" "$jpg"
    fi
    jpgs+=("$jpg")
done
echo "Making the two presentations..." >&2
"$tool" make "$work/jpeg.pvs" --jpeg "${jpgs[@]}" >/dev/null
"$tool" make "$work/shots.pvs" "${pngs[@]}" >/dev/null
"$tool" extract "$work/shots.pvs" "$work/shots" >/dev/null
shots=("$work/shots"/*.png)

# The same 2 x 2 grid: cells of 249 x 341 points with room for a label under each.
montage_pdf() {
    local out=$1
    shift
    rm -rf "$work/pages" && mkdir -p "$work/pages"
    montage-im6.q16 "$@" -tile 2x2 -geometry 249x341+6+12 -quality 50 "$work/pages/page-%03d.jpg"
    img2pdf --pagesize A4 "$work/pages"/page-*.jpg -o "$out"
}

echo "Timing (best of $reps)..." >&2
ours_jpeg=$(best_ms "$tool" pdf "$work/jpeg.pvs" "$work/ours-jpeg.pdf" --columns 2 --rows 2)
ours_shots=$(best_ms "$tool" pdf "$work/shots.pvs" "$work/ours-shots.pdf" --columns 2 --rows 2)
img2pdf_jpeg=$(best_ms img2pdf "${jpgs[@]}" -o "$work/img2pdf-jpeg.pdf")
img2pdf_shots=$(best_ms img2pdf "${shots[@]}" -o "$work/img2pdf-shots.pdf")
montage_jpeg=$(best_ms montage_pdf "$work/montage-jpeg.pdf" "${jpgs[@]}")
montage_shots=$(best_ms montage_pdf "$work/montage-shots.pdf" "${shots[@]}")

printf '\n%-50s %8s %8s %8s %8s %8s\n' "100 slides, 2 x 2 per page" "wall ms" "x ours" "CPU ms" "x ours" "KB"
printf '%-50s %8s %8s %8s %8s %8s\n' "--------------------------------------------------" "--------" "--------" "--------" "--------" "--------"
# row CAPTION "WALL CPU" "OUR_WALL OUR_CPU" PDF
row() {
    local w c ow oc
    read -r w c <<<"$2"
    read -r ow oc <<<"$3"
    printf '%-50s %8s %8s %8s %8s %8s\n' "$1" "$w" "$(ratio "$w" "$ow")" "$c" "$(ratio "$c" "$oc")" "$(kb "$4")"
}
row "JPEG 800x600: parvello-tool pdf" "$ours_jpeg" "$ours_jpeg" "$work/ours-jpeg.pdf"
row "JPEG 800x600: montage + img2pdf" "$montage_jpeg" "$ours_jpeg" "$work/montage-jpeg.pdf"
row "JPEG 800x600: img2pdf alone (a slide a page)" "$img2pdf_jpeg" "$ours_jpeg" "$work/img2pdf-jpeg.pdf"
row "Compressed screenshots: parvello-tool pdf" "$ours_shots" "$ours_shots" "$work/ours-shots.pdf"
row "Compressed screenshots: montage + img2pdf" "$montage_shots" "$ours_shots" "$work/montage-shots.pdf"
row "Compressed screenshots: img2pdf alone (PNG slides)" "$img2pdf_shots" "$ours_shots" "$work/img2pdf-shots.pdf"
echo "Load average while timing: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
