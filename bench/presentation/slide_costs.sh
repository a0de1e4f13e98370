#!/usr/bin/env bash
# Adding and saving slides and writing brochures, before and after, side by side in one run.
# Not run by CI.
#
#   bench/presentation/slide_costs.sh BEFORE_BUILD [AFTER_BUILD] [REPETITIONS]
#
# BEFORE_BUILD and AFTER_BUILD (default build/release) are Release build folders of two versions
# of the program; each needs parvello-tool, and AFTER_BUILD also parvello_bench_presentation and
# parvello_bench_slide_costs. Needs GNU time (/usr/bin/time). About 15 minutes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
before=${1:?usage: slide_costs.sh BEFORE_BUILD [AFTER_BUILD] [REPETITIONS]}
after=${2:-$root/build/release}
reps=${3:-3}
old_tool=$before/bin/parvello-tool
new_tool=$after/bin/parvello-tool
pictures=$after/bench/presentation/parvello_bench_presentation
costs=$after/bench/presentation/parvello_bench_slide_costs
for program in "$old_tool" "$new_tool" "$pictures" "$costs" /usr/bin/time; do
    [ -x "$program" ] || { echo "slide_costs.sh: $program is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "wall_ms cpu_ms peak_kb" of the best of the repetitions (each figure its own best: the machine
# is shared, so the least disturbed run counts).
best() {
    local i line bw=999999999 bc=999999999 bm=999999999 w c m
    for ((i = 0; i < reps; i++)); do
        line=$(/usr/bin/time -f '%e %U %S %M' "$@" 2>&1 >/dev/null | tail -1)
        read -r w c m <<<"$(awk '{ printf "%d %d %d", $1 * 1000, ($2 + $3) * 1000, $4 }' <<<"$line")"
        (( w < bw )) && bw=$w
        (( c < bc )) && bc=$c
        (( m < bm )) && bm=$m
    done
    echo "$bw $bc $bm"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
per() { awk -v a="$1" -v n="$2" 'BEGIN { printf "%.1f", a / n }'; }
value() { awk -v key="$1" '$1 == key { print $2 }' "$2"; }

count=50
echo "Making $count screenshot-like and 10 photo-like 1920 x 1080 PNG files..." >&2
"$pictures" pictures "$work/shots" "$count" >/dev/null
"$costs" photos "$work/photos" 10
shots=("$work/shots"/*.png)
photos=("$work/photos"/*.png)

echo "(1) PNG decoding..." >&2
"$costs" decode "$reps" "${shots[@]}" >"$work/decode-shots.txt"
"$costs" decode "$reps" "${photos[@]}" >"$work/decode-photos.txt"
echo
echo "PNG decoding, per file (best of $reps, one thread):"
printf '%-14s %12s %12s %12s %12s %8s\n' set libpng_cpu ours_cpu libpng_wall ours_wall cpu_ratio
for set in shots photos; do
    f=$work/decode-$set.txt
    printf '%-14s %10s ms %10s ms %10s ms %10s ms %8s\n' "$set" "$(value libpng_cpu_ms "$f")" \
        "$(value ours_cpu_ms "$f")" "$(value libpng_wall_ms "$f")" "$(value ours_wall_ms "$f")" \
        "$(ratio "$(value ours_cpu_ms "$f")" "$(value libpng_cpu_ms "$f")")"
done

echo "(2) make --jpeg and the compressed make..." >&2
read -r oj_w oj_c _ <<<"$(best "$old_tool" make "$work/old-jpeg.pvs" --jpeg "${shots[@]}")"
read -r nj_w nj_c _ <<<"$(best "$new_tool" make "$work/new-jpeg.pvs" --jpeg "${shots[@]}")"
read -r oc_w oc_c _ <<<"$(best "$old_tool" make "$work/old-compressed.pvs" "${shots[@]}")"
read -r nc_w nc_c _ <<<"$(best "$new_tool" make "$work/new-compressed.pvs" "${shots[@]}")"
libpng=$(value libpng_cpu_ms "$work/decode-shots.txt")
echo
echo "parvello-tool make of $count screenshots, per slide (whole process, best of $reps):"
printf '%-22s %12s %12s %12s %12s %10s %14s\n' run cpu_before cpu_after wall_before wall_after \
    cpu_ratio after/libpng
printf '%-22s %9s ms %9s ms %9s ms %9s ms %10s %14s\n' "make --jpeg" "$(per "$oj_c" $count)" \
    "$(per "$nj_c" $count)" "$(per "$oj_w" $count)" "$(per "$nj_w" $count)" \
    "$(ratio "$nj_c" "$oj_c")" "$(ratio "$(per "$nj_c" $count)" "$libpng")"
printf '%-22s %9s ms %9s ms %9s ms %9s ms %10s %14s\n' "make (compressed)" "$(per "$oc_c" $count)" \
    "$(per "$nc_c" $count)" "$(per "$oc_w" $count)" "$(per "$nc_w" $count)" \
    "$(ratio "$nc_c" "$oc_c")" "-"
printf 'before/libpng for make --jpeg: %s; sizes of the compressed show: %s before, %s after\n' \
    "$(ratio "$(per "$oj_c" $count)" "$libpng")" "$(stat -c %s "$work/old-compressed.pvs")" \
    "$(stat -c %s "$work/new-compressed.pvs")"

echo "(3) quantiser efforts and deflate levels..." >&2
echo
echo "Reducing 800 x 450 screenshot slides to 256 colours, per slide, one thread:"
"$costs" quantise "${shots[@]:0:12}"
echo
echo "Deflating their 24-bit BMP blocks, per slide:"
"$costs" deflate "${shots[@]:0:12}"

echo "(4) PDF brochures of 100 and 1,000 slides..." >&2
many() { local n=$1; shift; local i; for ((i = 0; i < n; i++)); do echo "${shots[$((i % count))]}"; done; }
mapfile -t hundred < <(many 100)
mapfile -t thousand < <(many 1000)
"$new_tool" make "$work/j100.pvs" --jpeg "${hundred[@]}" >/dev/null
"$new_tool" make "$work/j1000.pvs" --jpeg "${thousand[@]}" >/dev/null
"$new_tool" make "$work/c100.pvs" "${hundred[@]}" >/dev/null
"$new_tool" make "$work/c1000.pvs" "${thousand[@]}" >/dev/null
echo
echo "parvello-tool pdf (2 x 2 grid), peak resident memory and time (best of $reps):"
printf '%-12s %8s %12s %12s %12s %12s %14s\n' slides count peak_before peak_after cpu_before \
    cpu_after peak_1000/100
for kind in j c; do
    for version in old new; do
        tool=$old_tool
        [ "$version" = new ] && tool=$new_tool
        for n in 100 1000; do
            read -r w c m <<<"$(best "$tool" pdf "$work/$kind$n.pvs" "$work/$version-$kind$n.pdf" \
                --columns 2 --rows 2)"
            eval "${version}_${kind}${n}_mem=$m ${version}_${kind}${n}_cpu=$c"
        done
    done
    name=JPEG
    [ "$kind" = c ] && name=compressed
    for n in 100 1000; do
        om=$(eval echo "\$old_${kind}${n}_mem")
        nm=$(eval echo "\$new_${kind}${n}_mem")
        oc=$(eval echo "\$old_${kind}${n}_cpu")
        nc=$(eval echo "\$new_${kind}${n}_cpu")
        growth=$(ratio "$nm" "$(eval echo "\$new_${kind}100_mem")")
        before_growth=$(ratio "$om" "$(eval echo "\$old_${kind}100_mem")")
        printf '%-12s %8s %9s MB %9s MB %9s ms %9s ms %7s (%s)\n' "$name" "$n" \
            "$(per "$om" 1024)" "$(per "$nm" 1024)" "$oc" "$nc" "$growth" "$before_growth"
    done
done
echo "(last column: after, with before in brackets)"
