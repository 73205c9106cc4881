#!/usr/bin/env bash
# Installs the build into a private prefix and builds a host program outside the tree against it
# as its users would: with nothing but pkg-config's flags, and with CMake's find_package. Each
# host runs an export and ffprobe judges the file. A C++14 build must stop with the package's
# own message about the language level.
set -euo pipefail
build=$1
extra=${2:-} # compiler flags the build itself used, e.g. its sanitizers
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
pc=$(find "$work/prefix" -name orvantis.pc -print -quit)
export PKG_CONFIG_PATH=$(dirname "$pc")

judge() {
  "$1" "$2"
  probe=$(ffprobe -v error -show_entries stream=codec_name,width,height -of default=nw=1 "$2")
  expected=$'codec_name=flv1\nwidth=64\nheight=48'
  if [ "$probe" != "$expected" ]; then
    echo "unexpected stream from $1: $probe" >&2
    exit 1
  fi
}

# shellcheck disable=SC2046,SC2086
g++ -std=c++20 $extra -o "$work/host" "$here/outside_host/host.cpp" $(pkg-config --cflags --libs orvantis)
judge "$work/host" "$work/out.flv"

# shellcheck disable=SC2046
if g++ -std=c++14 -fsyntax-only "$here/outside_host/host.cpp" $(pkg-config --cflags orvantis) 2>"$work/cxx14.txt"; then
  echo "a C++14 build of the host compiled" >&2
  exit 1
fi
grep -q "need C++17 or later" "$work/cxx14.txt" || { cat "$work/cxx14.txt" >&2; exit 1; }

cmake -S "$here/outside_host" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="$extra" -DCMAKE_EXE_LINKER_FLAGS="$extra" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
judge "$work/cmake-build/host" "$work/cmake.flv"
echo "outside host: ok"

# A graph tool against the installed utility headers.
# shellcheck disable=SC2086
g++ -std=c++20 $extra -o "$work/graph_tool" "$here/outside_host/graph_tool.cpp" $(pkg-config --cflags --libs orvantis)
"$work/graph_tool" "$work/tool.grf"

# One call or more of every group of the utility library, written as a Windows host writes them.
# shellcheck disable=SC2086
g++ -std=c++17 -Wall -Wextra $extra -o "$work/dshowutil_tool" "$here/outside_host/dshowutil_tool.cpp" \
  $(pkg-config --cflags --libs orvantis)
"$work/dshowutil_tool" "$work"

# Every export type from a host of its own with its own source filter, as a new user writes it
# from the installed headers: nothing from the build tree in its environment, the WMV profiles
# found in the installed prefix (and copied once into the user's folder), the DVD burnt to a
# pseudo-drive. Built as C++17, the oldest level the package takes (the CMake build above has
# built it as C++20).
# shellcheck disable=SC2046,SC2086
g++ -std=c++17 -Wall -Wextra -Werror $extra -o "$work/all_exports" "$here/outside_host/all_exports_host.cpp" \
  $(pkg-config --cflags --libs orvantis)
probe() {
  ffprobe -v error -show_entries stream=codec_name,width,height,sample_rate,channels -of compact=p=0 "$1"
}
expect() { # file, expected streams
  got=$(probe "$1")
  if [ "$got" != "$2" ]; then
    printf 'unexpected streams in %s:\n%s\nexpected:\n%s\n' "$1" "$got" "$2" >&2
    exit 1
  fi
}
export_type() { # type, output, [--no-audio]
  env -u ORVANTIS_COMMON_APPDATA XDG_DATA_HOME="$work/user-data" ORVANTIS_BURNER="stdio:$work/disc.iso" \
    TMPDIR="$work" "$work/all_exports" "$@" || { echo "the $1 export failed" >&2; exit 1; }
}
mkdir "$work/out"
mp3=$'codec_name=mp3|sample_rate=44100|channels=2'
export_type flv "$work/out/a.flv"
expect "$work/out/a.flv" $'codec_name=flv1|width=64|height=48\n'"$mp3"
export_type swf "$work/out/a.swf"
expect "$work/out/a.swf" $'codec_name=flv1|width=64|height=48\n'"$mp3"
export_type gif "$work/out/a.gif"
expect "$work/out/a.gif" 'codec_name=gif|width=64|height=48'
export_type avi "$work/out/a.avi"
expect "$work/out/a.avi" $'codec_name=mpeg4|width=64|height=48\n'"$mp3"
export_type avi "$work/out/silent.avi" --no-audio
expect "$work/out/silent.avi" 'codec_name=mpeg4|width=64|height=48'
export_type wmv "$work/out/a.wmv"
expect "$work/out/a.wmv" $'codec_name=wmav2|sample_rate=44100|channels=2\ncodec_name=wmv2|width=64|height=48'
[ -f "$work/user-data/Torvel/WMVConfig/wmv-any-size.prx" ] || { echo "the WMV profile was not copied" >&2; exit 1; }
export_type wmv "$work/out/silent.wmv" --no-audio
expect "$work/out/silent.wmv" $'codec_name=wmav2|sample_rate=44100|channels=2\ncodec_name=wmv2|width=64|height=48'
export_type mpeg "$work/out/a.mpg"
# The streams are read once and searched after: grep -q ending early would cut ffprobe's pipe.
mpg=$(probe "$work/out/a.mpg")
grep -qx 'codec_name=mpeg2video|width=720|height=576|' <<<"$mpg" || { echo "$mpg" >&2; exit 1; }
grep -q '^codec_name=ac3|' <<<"$mpg" || { echo "the MPEG file has no AC-3 sound" >&2; exit 1; }
[ ! -e "$work/out/a.mpg.avi" ] || { echo "the intermediate file was left" >&2; exit 1; }
export_type dvd "$work/out/intermediate.avi"
xorriso -osirrox on -indev "$work/disc.iso" -extract /VIDEO_TS "$work/video_ts" >/dev/null 2>&1
vob=$(probe "$work/video_ts/VTS_01_1.VOB")
grep -qx 'codec_name=mpeg2video|width=720|height=576|' <<<"$vob" ||
  { echo "the disc holds no DVD video" >&2; exit 1; }
# The job's temporary MPEG file and image are gone; only the files of this script stay.
leftover=$(find "$work" -maxdepth 1 \( -name '*.mpg' -o -name '*.iso' ! -name disc.iso \))
[ -z "$leftover" ] || { echo "the DVD job left $leftover" >&2; exit 1; }
echo "all export types from an outside host: ok"
