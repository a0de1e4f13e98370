#!/usr/bin/env bash
# Two builds of parvello-tool and the designer side by side: what a start costs, and a video
# export. Not run by CI.
#
#   bench/compare_start.sh BEFORE_BIN AFTER_BIN [RUNS]      (default 10)
#
# BEFORE_BIN and AFTER_BIN are folders holding parvello-tool and parvello (build/release/bin of
# two builds, or copies). Times are the best wall time of RUNS; memory is the peak resident size
# (/usr/bin/time's %M) of the last run. The designer is started on a private Xvfb with a fresh
# home, and timed to its window being mapped (xdotool polled without a pause).
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: $0 BEFORE_BIN AFTER_BIN [RUNS]" >&2; exit 2; }
before=$(realpath "$1")
after=$(realpath "$2")
runs=${3:-10}
for program in "$before/parvello-tool" "$before/parvello" "$after/parvello-tool" "$after/parvello" \
    /usr/bin/time /usr/bin/Xvfb /usr/bin/xdotool /usr/bin/convert; do
    [ -x "$program" ] || { echo "compare_start.sh: $program is missing" >&2; exit 1; }
done

work=$(mktemp -d)
server=
designer=
finish() {
    [ -z "$designer" ] || kill "$designer" 2>/dev/null || true
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

convert -size 640x480 gradient:navy-gold "$work/one.png"
convert -size 640x480 plasma:fractal -seed 7 "$work/two.png" 2>/dev/null ||
    convert -size 640x480 "xc:#00c878" "$work/two.png"
"$after/parvello-tool" make "$work/show.pvs" "$work/one.png" "$work/two.png" >/dev/null

now() { date +%s%N; }

# best_ms COMMAND...: the best wall time of RUNS runs, in milliseconds.
best_ms() {
    local best=0 start elapsed
    for _ in $(seq "$runs"); do
        start=$(now)
        "$@" >/dev/null 2>&1
        elapsed=$((($(now) - start) / 1000))
        if [ "$best" -eq 0 ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

peak_mb() {
    /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1
    awk '{ printf "%.1f", $1 / 1024 }' "$work/peak"
}

label() { if [ "$1" = "$before" ]; then echo before; else echo after; fi; }

row() {
    local name=$1 bin=$2
    shift 2
    printf "%-28s %-7s %10s %10s\n" "$name" "$(label "$bin")" "$(best_ms "$@")" "$(peak_mb "$@")"
}

echo "Shared libraries loaded before main() (ldd)"
for program in parvello-tool parvello; do
    printf "%-28s before %4d   after %4d\n" "$program" "$(ldd "$before/$program" | wc -l)" \
        "$(ldd "$after/$program" | wc -l)"
done
echo
echo "parvello-tool and the designer: best wall time of $runs runs, peak resident memory"
printf "%-28s %-7s %10s %10s\n" "" "build" "ms" "peak MB"
for bin in "$before" "$after"; do
    row "parvello-tool --help" "$bin" "$bin/parvello-tool" --help
done
for bin in "$before" "$after"; do
    row "parvello-tool info show.pvs" "$bin" "$bin/parvello-tool" info "$work/show.pvs"
done
for bin in "$before" "$after"; do
    row "parvello-tool make show.mp4" "$bin" "$bin/parvello-tool" make "$work/out.mp4" \
        "$work/one.png" "$work/two.png"
done

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(cat "$work/display")

# The designer from its start to its window mapped, with a fresh home each time so that no
# earlier instance or recovered work changes what it does.
designer_ms() {
    local program=$1 best=0 start elapsed home
    for run in $(seq "$runs"); do
        home="$work/home-$run"
        mkdir -p "$home/.config/parvello" "$home/runtime"
        chmod 700 "$home/runtime"
        printf '[Startup]\nshow=0\n' >"$home/.config/parvello/parvello.ini"
        start=$(now)
        HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
            XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/runtime \
            "$program" "$work/show.pvs" >/dev/null 2>&1 &
        designer=$!
        until xdotool search --onlyvisible --name "^Parvello Designer$" >/dev/null 2>&1; do
            kill -0 "$designer" 2>/dev/null || { echo "the designer ended early" >&2; exit 1; }
        done
        elapsed=$((($(now) - start) / 1000))
        kill "$designer"
        wait "$designer" 2>/dev/null || true
        designer=
        if [ "$best" -eq 0 ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}
for bin in "$before" "$after"; do
    printf "%-28s %-7s %10s\n" "designer start to window" "$(label "$bin")" \
        "$(designer_ms "$bin/parvello")"
done
