#!/usr/bin/env bash
# Side-by-side timings of the presentation core, printed as a table. Not run by CI.
#
#   bench/presentation/run.sh [BUILD_DIR]      (default: build/release)
#
# Needs the targets parvello-tool and parvello_bench_presentation built in BUILD_DIR (Release),
# ImageMagick 6 (convert-im6.q16), libvips (vipsthumbnail) and GNU time (/usr/bin/time).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
tool=$build/bin/parvello-tool
bench=$build/bench/presentation/parvello_bench_presentation
for program in "$tool" "$bench" /usr/bin/convert-im6.q16 /usr/bin/vipsthumbnail /usr/bin/time; do
    [ -x "$program" ] || { echo "run.sh: $program is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# Runs a command quietly and prints its wall time in milliseconds.
wall_ms() {
    local start
    start=$(now_ms)
    "$@" >/dev/null 2>&1
    echo $(( $(now_ms) - start ))
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
per() { awk -v a="$1" -v n="$2" 'BEGIN { printf "%.1f", a / n }'; }
value() { awk -v key="$1" '$1 == key { print $2 }' "$2"; }
peak_kb() {
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}

count=50
echo "Making $count screenshot-like 1920 x 1080 PNG files..." >&2
"$bench" pictures "$work/png" "$count"
pngs=("$work/png"/*.png)

echo "(a) $count pictures to 800 x 600 slides with 209 x 156 thumbnails..." >&2
"$bench" add "${pngs[0]}" >"$work/add.txt"
"$bench" files "${pngs[@]}" >"$work/files.txt"
ours_jpeg=$(wall_ms "$tool" make "$work/jpeg.pvs" --jpeg "${pngs[@]}")
ours_default=$(wall_ms "$tool" make "$work/default.pvs" "${pngs[@]}")
mkdir -p "$work/im" "$work/vips"
im_run() {
    local f
    for f in "${pngs[@]}"; do
        local name
        name=$(basename "$f" .png)
        convert-im6.q16 "$f" -filter Lanczos \
            \( +clone -resize 800x600 -quality 50 -write "$work/im/$name.jpg" +delete \) \
            -resize 209x156 -quality 50 "$work/im/$name-thumb.jpg"
    done
}
vips_run() {
    # The thumbnails are made from the shrunk pictures, which spares libvips a second decode.
    vipsthumbnail "${pngs[@]}" -s 800x600 -o "$work/vips/%s.jpg[Q=50]"
    vipsthumbnail "$work/vips"/shot-*.jpg -s 209x156 -o "$work/vips/%s-thumb.jpg[Q=50]"
}
im=$(wall_ms im_run)
vips=$(wall_ms vips_run)

echo "(b) save and open of 200 slides..." >&2
"$bench" save-open 200 >"$work/save.txt"

# JPEG slides keep the run short; the compressed path holds no more in memory at once.
echo "(c) peak memory of make --jpeg with 100 and 1000 slides..." >&2
many() { local n=$1; for ((i = 0; i < n; i++)); do echo "${pngs[$((i % 5))]}"; done; }
mapfile -t hundred < <(many 100)
mapfile -t thousand < <(many 1000)
mem100=$(peak_kb "$tool" make "$work/m100.pvs" --jpeg "${hundred[@]}")
mem1000=$(peak_kb "$tool" make "$work/m1000.pvs" --jpeg "${thousand[@]}")

decode=$(value png_decode_ms "$work/add.txt")
add=$(value add_slide_ms "$work/add.txt")
batch=$(value files_ms_per_file "$work/files.txt")
s="$work/save.txt"

printf '\n%-58s %12s %10s\n' "Measure" "Value" "Ratio"
printf '%-58s %12s %10s\n' "----------------------------------------------------------" "------------" "----------"
row() { printf '%-58s %12s %10s\n' "$1" "$2" "${3:-}"; }
row "PNG decode alone, 1920x1080 (ms)" "$decode" "1.00"
row "Add one slide: decode+shrink+thumbnail+store (ms)" "$add" "$(ratio "$add" "$decode")"
row "  shrink + thumbnail alone (ms)" "$(value add_shrink_thumbnail_ms "$work/add.txt")"
row "Add $count files in one run, per file (ms)" "$batch" "$(ratio "$batch" "$decode")"
row "make --jpeg, $count pictures, per picture (ms)" "$(per "$ours_jpeg" $count)" "1.00"
row "ImageMagick: 800x600 + thumbnail, JPEG q50 (ms)" "$(per "$im" $count)" "$(ratio "$im" "$ours_jpeg")"
row "libvips vipsthumbnail: same (ms)" "$(per "$vips" $count)" "$(ratio "$vips" "$ours_jpeg")"
row "make (compressed, 256-colour reduction), per picture (ms)" "$(per "$ours_default" $count)"
for kind in jpeg compressed; do
    codecs=$(value ${kind}_save_codecs_ms "$s")
    codecs_cpu=$(value ${kind}_save_codecs_cpu_ms "$s")
    wall=$(value ${kind}_save_wall_ms "$s")
    cpu=$(value ${kind}_save_cpu_ms "$s")
    row "Save 200 $kind slides: codecs alone, one thread (ms)" "$codecs"
    row "  codecs alone, CPU (ms)" "$codecs_cpu"
    row "  save wall time (ms), codecs/wall" "$wall" "$(ratio "$codecs" "$wall")"
    row "  save CPU time (ms), codecs CPU/save CPU" "$cpu" "$(ratio "$codecs_cpu" "$cpu")"
    dec=$(value ${kind}_open_decode_ms "$s")
    th=$(value ${kind}_open_thumbnails_ms "$s")
    dec_cpu=$(value ${kind}_open_decode_thumbnails_cpu_ms "$s")
    wall=$(value ${kind}_open_wall_ms "$s")
    cpu=$(value ${kind}_open_cpu_ms "$s")
    row "Open 200 $kind slides: read+decode alone (ms)" "$dec"
    row "  thumbnails alone (ms)" "$th"
    row "  decode+thumbnails, CPU (ms)" "$dec_cpu"
    row "  open wall time (ms), (decode+thumbnails)/wall" "$wall" "$(ratio $((dec + th)) "$wall")"
    row "  open CPU time (ms), decode+thumbnails CPU/open CPU" "$cpu" "$(ratio "$dec_cpu" "$cpu")"
done
row "Peak memory, make of 100 slides (MB)" "$(per "$mem100" 1024)"
row "Peak memory, make of 1000 slides (MB)" "$(per "$mem1000" 1024)" "$(ratio "$mem1000" "$mem100")"
row "  growth per slide (KB; a 209x118 thumbnail is 74)" "$(per $((mem1000 - mem100)) 900)"
