#!/usr/bin/env bash
# Installs the build into a private prefix, builds a host program outside the tree with nothing
# but pkg-config's flags, runs an export with it and lets ffprobe judge the file.
set -euo pipefail
build=$1
extra=${2:-} # compiler flags the build itself used, e.g. its sanitizers
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
pc=$(find "$work/prefix" -name orvantis.pc -print -quit)
export PKG_CONFIG_PATH=$(dirname "$pc")
# shellcheck disable=SC2046
# shellcheck disable=SC2086
g++ -std=c++20 $extra -o "$work/host" "$here/outside_host/host.cpp" $(pkg-config --cflags --libs orvantis)
"$work/host" "$work/out.flv"
probe=$(ffprobe -v error -show_entries stream=codec_name,width,height -of default=nw=1 "$work/out.flv")
expected=$'codec_name=flv1\nwidth=64\nheight=48'
if [ "$probe" != "$expected" ]; then
  echo "unexpected stream: $probe" >&2
  exit 1
fi
echo "outside host: ok"

# A graph tool against the installed utility headers.
# shellcheck disable=SC2086
g++ -std=c++20 $extra -o "$work/graph_tool" "$here/outside_host/graph_tool.cpp" $(pkg-config --cflags --libs orvantis)
"$work/graph_tool" "$work/tool.grf"
