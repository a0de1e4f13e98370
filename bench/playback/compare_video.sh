#!/usr/bin/env bash
# Shows as videos and animated GIFs, side by side with the usual tools. Not run by CI.
#
#   bench/playback/compare_video.sh [BUILD_DIR] [SLIDES] [SECONDS]   (default build/release 100 3)
#
# Makes SLIDES screenshots of 1920 x 1080 with small text (parvello_video_fixtures), then times
#   - parvello-tool make show.mp4 against ffmpeg making the same H.264 MP4 (the same x264
#     settings: preset medium, tune stillimage, CRF 20, BT.709, +faststart) from the same PNG
#     files through the concat demuxer with a duration per file;
#   - parvello-tool make show.gif against ImageMagick's convert -delay ... -loop 0.
# Each slide shows for SECONDS. Figures: wall and processor time (user + system) from
# /usr/bin/time, file size, and for the videos the PSNR of the frame in the middle of five slides
# against the screenshot (higher keeps the text closer to the original).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
slides=${2:-100}
seconds=${3:-3}
tool=$build/bin/parvello-tool
fixtures=$build/bench/playback/parvello_video_fixtures
for program in "$tool" "$fixtures" /usr/bin/ffmpeg /usr/bin/convert /usr/bin/time; do
    [ -x "$program" ] || { echo "compare_video.sh: $program is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$fixtures" "$work/shots" "$slides"
shots=("$work"/shots/shot-*.png)

list=$work/list.txt
for shot in "${shots[@]}"; do
    printf "file '%s'\nduration %s\n" "$shot" "$seconds"
done >"$list"
# The concat demuxer takes the last duration only when the last file is named once more.
printf "file '%s'\n" "${shots[-1]}" >>"$list"

# timed NAME COMMAND...: runs the command and prints wall and processor seconds.
timed() {
    local name=$1
    shift
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>"$work/err" ||
        { echo "$name failed:" >&2; cat "$work/err" >&2; exit 1; }
    read -r wall user system <"$work/time"
    awk -v w="$wall" -v u="$user" -v s="$system" 'BEGIN { printf "%.2f %.2f", w, u + s }'
}

# psnr VIDEO FRAME SHOT: the PSNR of one decoded frame against the screenshot.
psnr() {
    ffmpeg -hide_banner -i "$1" -i "$3" -lavfi \
        "[0:v]select=eq(n\,$2),scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_chroma_int,format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr" \
        -frames:v 1 -f null - 2>&1 | sed -n 's/.*average:\([0-9.inf]*\).*/\1/p' | head -1
}

mean_psnr() {
    local video=$1 per_slide=$2 total=0 count=0
    for slide in 0 $((slides / 4)) $((slides / 2)) $((3 * slides / 4)) $((slides - 1)); do
        local frame=$((slide * per_slide + per_slide / 2))
        local value
        value=$(psnr "$video" "$frame" "${shots[$slide]}")
        total=$(awk -v t="$total" -v v="$value" 'BEGIN { print t + v }')
        count=$((count + 1))
    done
    awk -v t="$total" -v c="$count" 'BEGIN { printf "%.2f", t / c }'
}

hundredths=$((seconds * 100))
ours_mp4=$(timed ours "$tool" make "$work/ours.mp4" --no-shrink --no-labels --duration "$hundredths" "${shots[@]}")
theirs_mp4=$(timed ffmpeg ffmpeg -v error -y -f concat -safe 0 -i "$list" \
    -vf "scale=out_color_matrix=bt709:out_range=tv:flags=accurate_rnd,format=yuv420p" \
    -colorspace bt709 -color_primaries bt709 -color_trc bt709 \
    -c:v libx264 -preset medium -tune stillimage -crf 20 -profile:v high \
    -movflags +faststart "$work/ffmpeg.mp4")
ours_gif=$(timed ours "$tool" make "$work/ours.gif" --no-shrink --no-labels --duration "$hundredths" "${shots[@]}")
theirs_gif=$(timed convert convert -delay "$hundredths" -loop 0 "${shots[@]}" "$work/convert.gif")

ffmpeg_frames=$(ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets -of csv=p=0 "$work/ffmpeg.mp4")
ffmpeg_per_slide=$((ffmpeg_frames / slides))
size() { stat -c %s "$1"; }

echo "$slides slides of 1920 x 1080, $seconds s each"
printf "%-34s %9s %9s %12s %8s %8s\n" "" "wall s" "CPU s" "bytes" "frames" "PSNR dB"
read -r w c <<<"$ours_mp4"
printf "%-34s %9s %9s %12s %8s %8s\n" "parvello-tool make .mp4" "$w" "$c" "$(size "$work/ours.mp4")" "$slides" "$(mean_psnr "$work/ours.mp4" 1)"
read -r w c <<<"$theirs_mp4"
printf "%-34s %9s %9s %12s %8s %8s\n" "ffmpeg concat, libx264" "$w" "$c" "$(size "$work/ffmpeg.mp4")" "$ffmpeg_frames" "$(mean_psnr "$work/ffmpeg.mp4" "$ffmpeg_per_slide")"
read -r w c <<<"$ours_gif"
printf "%-34s %9s %9s %12s\n" "parvello-tool make .gif" "$w" "$c" "$(size "$work/ours.gif")"
read -r w c <<<"$theirs_gif"
printf "%-34s %9s %9s %12s\n" "convert -delay -loop 0" "$w" "$c" "$(size "$work/convert.gif")"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
read -r _ ours_cpu <<<"$ours_mp4"
read -r _ theirs_cpu <<<"$theirs_mp4"
echo "MP4: CPU ours / ffmpeg $(ratio "$ours_cpu" "$theirs_cpu") (goal <= 0.5), size ours / ffmpeg $(ratio "$(size "$work/ours.mp4")" "$(size "$work/ffmpeg.mp4")") (goal <= 1)"
read -r ours_wall _ <<<"$ours_gif"
read -r theirs_wall _ <<<"$theirs_gif"
echo "GIF: wall ours / convert $(ratio "$ours_wall" "$theirs_wall") (goal <= 0.2), CPU ours / convert $(ratio "$(awk '{print $2}' <<<"$ours_gif")" "$(awk '{print $2}' <<<"$theirs_gif")")"
