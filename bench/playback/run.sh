#!/usr/bin/env bash
# The stand-alone player's speed and size, side by side, on a private Xvfb. Not run by CI.
#
#   bench/playback/run.sh [BUILD_DIR [OTHER_PLAYER]]      (default: build/release)
#
# OTHER_PLAYER, another build of parvello-play (an older one, say), is measured beside ours on
# one 8000 x 8000 slide.
# Needs parvello-play and parvello_bench_player built in BUILD_DIR (Release), Xvfb and
# ImageMagick 6 (display-im6.q16).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
player=$build/bin/parvello-play
bench=$build/bench/playback/parvello_bench_player
for program in "$player" "$bench" /usr/bin/Xvfb /usr/bin/display-im6.q16; do
    [ -x "$program" ] || { echo "run.sh: $program is missing" >&2; exit 1; }
done

Xvfb -displayfd 3 -screen 0 1920x1112x24 -nolisten tcp 3>"${TMPDIR:-/tmp}/parvello-bench-display.$$" >/dev/null 2>&1 &
server=$!
trap 'kill "$server"' EXIT
for _ in $(seq 50); do
    [ -s "${TMPDIR:-/tmp}/parvello-bench-display.$$" ] && break
    sleep 0.1
done
export DISPLAY=:$(cat "${TMPDIR:-/tmp}/parvello-bench-display.$$")
rm -f "${TMPDIR:-/tmp}/parvello-bench-display.$$"

size=$(stat -c %s "$player")
echo "parvello-play: $size bytes; ratio to the 3 MB goal $(awk -v s="$size" 'BEGIN { printf "%.2f", s / 3145728 }')"
echo
"$bench" frames "$player"
echo
"$bench" start "$player"
echo
if [ $# -ge 2 ]; then
    "$bench" big "$2" "$player"
else
    "$bench" big "$player"
fi
