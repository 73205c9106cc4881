#!/usr/bin/env bash
# Every export type, ours (the sample host, orvantis-export) against ffmpeg on the same input, in
# the same run: wall time, CPU seconds (user + system) and peak memory (maximum resident set), the
# medians of RUNS runs, and the ratios ours / ffmpeg (below 1: ours is faster or smaller). Then the
# peak memory of ours for a 1-minute and a 10-minute export of each type (the built-in source), and
# their ratio, for the goal that memory stays flat in an export's length, and for the exports with
# sound (FLV, SWF) the peak of a 60-minute export and its difference from the 1-minute one.
#
#   bench/exports_vs_ffmpeg.sh [build-dir]
#
# Settings in the environment: RUNS (default 5), LONG=0 to leave out the 1- and 10-minute exports,
# HOUR=0 to leave out the 60-minute ones (some minutes each), LONG_SIZE (their frame size, default
# 640x480).
#
# The input: 250 frames of 640x480 at 25 fps (YUV4MPEG2, 4:2:0) and 10 s of stereo sound at
# 44,100 Hz (WAV), and 100 frames of 320x240 for the GIF; both sides read the same files. Our
# host offers the frames as I420; the library's video encoder and GIF writer take RGB32, so the
# platform's colour converter joins them, where ffmpeg's flv encoder takes the frames as they are.
set -euo pipefail
build=${1:-build}
runs=${RUNS:-5}
long=${LONG:-1}
hour=${HOUR:-1}
long_size=${LONG_SIZE:-640x480}
host="$build/orvantis-export"
[ -x "$host" ] || { echo "no $host: build first (cmake --build $build)" >&2; exit 1; }
for p in ffmpeg /usr/bin/time; do
    command -v "$p" >/dev/null || { echo "$p not found" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -v error -nostdin -y "$@"; }
ff -f lavfi -i testsrc2=size=640x480:rate=25 -frames:v 250 -pix_fmt yuv420p "$tmp/vga.y4m"
ff -f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 100 -pix_fmt yuv420p "$tmp/qvga.y4m"
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=10" -ac 2 -c:a pcm_s16le "$tmp/sound.wav"
cat "$tmp"/*.y4m "$tmp/sound.wav" >/dev/null # into the page cache

# measure CMD...: one run; prints "wall cpu rss_kb"
measure() {
    /usr/bin/time -f "%e %U %S %M" -o "$tmp/time" "$@" >/dev/null 2>"$tmp/err" || {
        echo "failed: $*" >&2
        cat "$tmp/err" >&2
        exit 1
    }
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$tmp/time"
}

# median_of CMD...: the medians of wall, cpu and rss over $runs runs
median_of() {
    for _ in $(seq "$runs"); do measure "$@"; done >"$tmp/runs"
    local m=$(((runs + 1) / 2))
    for col in 1 2 3; do
        sort -g -k"$col","$col" "$tmp/runs" | awk -v c="$col" -v m="$m" 'NR == m { printf "%s ", $c }'
    done
    echo
}

vga_in=(--video "$tmp/vga.y4m" --audio "$tmp/sound.wav")
ff_in=(-i "$tmp/vga.y4m" -i "$tmp/sound.wav")
gif_graph="[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=floyd_steinberg"

row() { # name, then "--" separated: ours ... -- ffmpeg ...
    local name=$1
    shift
    local ours=() theirs=()
    while [ "$1" != "--" ]; do
        ours+=("$1")
        shift
    done
    shift
    theirs=("$@")
    read -r ow oc om <<<"$(median_of "$host" "${ours[@]}")"
    read -r fw fc fm <<<"$(median_of ffmpeg -v error -nostdin -y "${theirs[@]}")"
    awk -v n="$name" -v ow="$ow" -v oc="$oc" -v om="$om" -v fw="$fw" -v fc="$fc" -v fm="$fm" 'BEGIN {
        printf "%-34s %7.2f %7.2f %5.2f | %7.2f %7.2f %5.2f | %6.0f %6.0f %5.2f\n",
            n, ow, fw, ow / fw, oc, fc, oc / fc, om / 1024, fm / 1024, om / fm }'
}

echo "exports_vs_ffmpeg: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), medians of $runs runs"
printf "%-34s %7s %7s %5s | %7s %7s %5s | %6s %6s %5s\n" export "wall s" ffmpeg ratio "cpu s" ffmpeg ratio \
    "RSS MB" ffmpeg ratio
row "FLV+mp3 640x480 q75 vs -threads 1" --type flv "${vga_in[@]}" --quality 75 --keyframe 12 -o "$tmp/o.flv" -- \
    "${ff_in[@]}" -threads 1 -c:v flv -q:v 9 -g 12 -c:a libmp3lame -b:a 128k "$tmp/f.flv"
row "SWF+mp3 640x480 q75 vs -threads 1" --type swf "${vga_in[@]}" --quality 75 --keyframe 12 -o "$tmp/o.swf" -- \
    "${ff_in[@]}" -threads 1 -c:v flv -q:v 9 -g 12 -c:a libmp3lame -b:a 128k -f swf "$tmp/f.swf"
row "FLV video 640x480 q50 (qscale 16)" --type flv --video "$tmp/vga.y4m" --no-audio --quality 50 \
    --keyframe 12 -o "$tmp/v.flv" -- \
    -i "$tmp/vga.y4m" -c:v flv -qscale:v 16 -g 12 -an "$tmp/fv.flv"
row "GIF 100 frames 320x240" --type gif --video "$tmp/qvga.y4m" --no-audio -o "$tmp/o.gif" -- \
    -i "$tmp/qvga.y4m" -filter_complex "$gif_graph" "$tmp/f.gif"
row "AVI mpeg4+mp3 640x480" --type avi "${vga_in[@]}" -o "$tmp/o.avi" -- \
    "${ff_in[@]}" -c:v mpeg4 -vtag XVID -q:v 4 -g 12 -bf 0 -c:a libmp3lame -b:a 128k "$tmp/f.avi"

[ "$long" = 1 ] || exit 0
echo
echo "peak memory of ours (built-in source, $long_size, 25 fps; GIF 320x240 at 10 fps): 1 minute vs 10 minutes"
echo "(and, with sound, 60 minutes: its peak and its difference from 1 minute)"
printf "%-14s %10s %10s %6s %10s %10s %9s\n" export "1 min MB" "10 min MB" ratio "10 min s" "60 min MB" "60-1 MB"
for t in flv swf flv-video gif avi; do
    args=(--type "${t%-video}" --size "$long_size" -o "$tmp/long.$t")
    [ "$t" = flv-video ] && args+=(--no-audio --quality 50)
    [ "$t" = gif ] && args=(--type gif --size 320x240 --fps 10 -o "$tmp/long.gif")
    read -r _ _ m1 <<<"$(measure "$host" "${args[@]}" --duration 60)"
    read -r w10 _ m10 <<<"$(measure "$host" "${args[@]}" --duration 600)"
    m60=
    if [ "$hour" = 1 ] && { [ "$t" = flv ] || [ "$t" = swf ]; }; then
        read -r _ _ m60 <<<"$(measure "$host" "${args[@]}" --duration 3600)"
    fi
    rm -f "$tmp/long.$t"
    awk -v n="$t" -v a="$m1" -v b="$m10" -v w="$w10" -v h="$m60" 'BEGIN {
        printf "%-14s %10.0f %10.0f %6.2f %10.1f", n, a / 1024, b / 1024, b / a, w
        if (h != "") printf " %10.0f %9.1f", h / 1024, (h - a) / 1024
        printf "\n" }'
done
