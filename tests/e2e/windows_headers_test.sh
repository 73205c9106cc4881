#!/usr/bin/env bash
# Installs the build into a private prefix and builds, against it and with nothing but
# pkg-config's flags, what a host written on Windows includes: each of the Windows headers the
# platform supplies in a translation unit of its own that uses its names, then a program that
# reaches the COM, registry, property-page, frame-step and error-name functions through
# <windows.h>, <dshow.h> and <streams.h> only, and runs it.
set -euo pipefail
build=$1
extra=${2:-} # compiler flags the build itself used, e.g. its sanitizers
here=$(cd "$(dirname "$0")" && pwd)/windows_headers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
pc=$(find "$work/prefix" -name orvantis.pc -print -quit)
export PKG_CONFIG_PATH=$(dirname "$pc")
read -r -a cflags <<<"$(pkg-config --cflags orvantis)"
read -r -a libs <<<"$(pkg-config --libs orvantis)"
read -r -a extras <<<"$extra"

for header in objbase strmif uuids mmreg olectl atlbase dxerr dxerr9; do
  g++ -std=c++17 -Wall -Wextra -Werror "${extras[@]}" -c -o "$work/$header.o" "$here/header_$header.cpp" \
    "${cflags[@]}" || { echo "<$header.h> does not build alone" >&2; exit 1; }
done

g++ -std=c++17 -Wall -Wextra -Werror "${extras[@]}" -o "$work/windows_names" "$here/main.cpp" \
  "$here/windows_names.cpp" "$here/dshow_names.cpp" "${cflags[@]}" "${libs[@]}"
"$work/windows_names" "$work"
