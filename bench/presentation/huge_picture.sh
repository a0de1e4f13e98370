#!/usr/bin/env bash
# One huge picture added as a slide (800 x 800 at most), beside decoding it alone, each in its
# own process, printed as a table with ratios. Not run by CI.
#
#   bench/presentation/huge_picture.sh [BUILD_DIR] [SIDE]    (default: build/release, 16000)
#
# Needs the target parvello_bench_huge_picture built in BUILD_DIR (Release) and about 1 GB of
# disk in the temporary folder; the whole-picture rows need about 2 GB of memory.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
side=${2:-16000}
bench=$build/bench/presentation/parvello_bench_huge_picture
[ -x "$bench" ] || { echo "huge_picture.sh: $bench is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

value() { awk -v key="$1" '$1 == key { print $2 }' "$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "Making a $side x $side PNG and TIFF..." >&2
"$bench" make-png "$work/huge.png" "$side"
"$bench" make-tiff "$work/huge.tif" "$side"

# Ratios against the whole-picture decode, and the time against the row-by-row decode alone.
printf '%-5s %-32s %8s %8s %10s %10s %8s\n' format run ms peak_MB ms/decode MB/decode ms/rows
for format in png tif; do
    file=$work/huge.$format
    for command in decode decode-rows add add-whole; do
        "$bench" "$command" "$file" >"$work/$command.txt"
    done
    decode_ms=$(value decode_ms "$work/decode.txt")
    decode_mb=$(value decode_peak_mb "$work/decode.txt")
    rows_ms=$(value decode_rows_ms "$work/decode-rows.txt")
    row() {
        local label=$1 ms mb
        ms=$(value "$2_ms" "$3")
        mb=$(value "$2_peak_mb" "$3")
        printf '%-5s %-32s %8s %8s %10s %10s %8s\n' "$format" "$label" "$ms" "$mb" \
            "$(ratio "$ms" "$decode_ms")" "$(ratio "$mb" "$decode_mb")" "$(ratio "$ms" "$rows_ms")"
    }
    echo "$format file: $(( $(stat -c %s "$file") / 1048576 )) MB" >&2
    row "decode whole picture" decode "$work/decode.txt"
    row "decode row by row, rows dropped" decode_rows "$work/decode-rows.txt"
    row "add as a slide (streamed)" add "$work/add.txt"
    row "add from the whole picture" add_whole "$work/add-whole.txt"
done
