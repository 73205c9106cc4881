#!/usr/bin/env bash
# Wall time of an FLV export of 10 s of 640x480 frames at 25 fps with stereo sound, ours through
# the graph (bench/flv_export_bench) against ffmpeg's flv and libmp3lame encoders on the same raw
# input, in the same run, and the ratio of the two (above 1: ours is faster).
#
#   bench/flv_vs_ffmpeg.sh [build-dir]
#
# Both sides make the same file: H.263 at quantiser 9 (our quality 75) with a key frame every 12
# pictures, MP3 at 128 kbit/s with LAME's quality 5. ffmpeg's time is its whole run (best of three),
# start-up and all, as an export's is; it reads the frames as top-down bgr0, ours are bottom-up,
# which changes nothing of the work.
set -euo pipefail
build=${1:-build}
seconds=10
bench="$build/bench/flv_export_bench"
[ -x "$bench" ] || { echo "no $bench: build first (cmake --build $build)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg not found" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$bench" --input="$tmp,$seconds"
cat "$tmp/frames.raw" "$tmp/sound.raw" >/dev/null # into the page cache

now() { date +%s.%N; }
ffmpeg_once() {
    local t0 t1
    t0=$(now)
    ffmpeg -v error -nostdin -y -f rawvideo -pix_fmt bgr0 -s 640x480 -r 25 -i "$tmp/frames.raw" \
        -f s16le -ar 44100 -ac 2 -i "$tmp/sound.raw" \
        -c:v flv -q:v 9 -g 12 -c:a libmp3lame -b:a 128k -compression_level 5 "$tmp/ffmpeg.flv"
    t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}
best=
for _ in 1 2 3; do
    t=$(ffmpeg_once)
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
done

ours=$("$bench" --benchmark_filter="seconds:$seconds/" --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_FlvExport/ { t = $3; u = $5; s = (u == "ns") ? 1e-6 : (u == "us") ? 1e-3 : (u == "s") ? 1e3 : 1; printf "%.1f", t * s }')

printf "%-26s %12s %12s %8s\n" export "ours (ms)" "ffmpeg (ms)" ratio
awk -v o="$ours" -v f="$best" -v s="$seconds" \
    'BEGIN { printf "%-26s %12.1f %12.1f %8.2f\n", "640x480 25 fps, " s " s, mp3", o, f, f / o }'
