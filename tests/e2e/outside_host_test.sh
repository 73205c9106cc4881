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
