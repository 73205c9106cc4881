#!/usr/bin/env bash
# Frames per second of our H.263 coder and of ffmpeg's flv encoder on the same frames, in the same
# run: the moving test pattern of bench/h263_bench at 320x240 and 640x480, quality 50 (quantiser
# 16) against ffmpeg's -qscale:v 16.
#
#   bench/h263_vs_ffmpeg.sh [build-dir]
#
# The second figure is the coder with as many threads as processors (at most 14), as the benchmark
# measures it.
# ffmpeg's figure leaves out its start-up: it is timed on all frames and on a sixth of them, and
# the difference is divided into the difference of frames. ffmpeg reads the frames as top-down
# rgb32; ours are bottom-up, which changes nothing of the work.
set -euo pipefail
build=${1:-build}
threads=$(nproc)
[ "$threads" -gt 14 ] && threads=14
[ "$threads" -lt 2 ] && threads=2
bench="$build/bench/h263_bench"
[ -x "$bench" ] || { echo "no $bench: build first (cmake --build $build)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg not found" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

now() { date +%s.%N; }

# ffmpeg_seconds W H FRAMES: wall time of encoding the first FRAMES frames
ffmpeg_seconds() {
    local t0 t1
    t0=$(now)
    ffmpeg -v error -nostdin -f rawvideo -pix_fmt rgb32 -s "$1x$2" -r 25 -i "$tmp/frames.raw" \
        -frames:v "$3" -c:v flv -qscale:v 16 -f null -
    t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}

# ours W H THREADS: frames per second from the benchmark's real time per frame
ours() {
    "$bench" --benchmark_filter="w:$1/h:$2/threads:$3/" --benchmark_format=csv 2>/dev/null |
        awk -F, '/BM_H263Coder/ { t = $3; u = $5; s = (u == "us") ? 1e6 : (u == "ms") ? 1e3 : (u == "ns") ? 1e9 : 1; printf "%.1f", s / t }'
}

printf "%-8s %12s %12s %14s %10s %10s\n" size "ours (1 th)" "ours ($threads th)" "ffmpeg flv" ratio-1 "ratio-$threads"
for size in 320x240 640x480; do
    w=${size%x*}
    h=${size#*x}
    n=$((600 * 320 * 240 / (w * h)))
    "$bench" --frames="$tmp/frames.raw,$w,$h,$n"
    ffmpeg_seconds "$w" "$h" 10 >/dev/null # warm the page cache
    few=$((n / 6))
    t_all=$(ffmpeg_seconds "$w" "$h" "$n")
    t_few=$(ffmpeg_seconds "$w" "$h" "$few")
    ffmpeg_fps=$(awk -v n="$n" -v f="$few" -v a="$t_all" -v b="$t_few" 'BEGIN { print (n - f) / (a - b) }')
    one=$(ours "$w" "$h" 1)
    many=$(ours "$w" "$h" "$threads")
    awk -v s="$size" -v o="$one" -v m="$many" -v f="$ffmpeg_fps" \
        'BEGIN { printf "%-8s %12.1f %12.1f %14.1f %10.2f %10.2f\n", s, o, m, f, o / f, m / f }'
    rm -f "$tmp/frames.raw"
done
