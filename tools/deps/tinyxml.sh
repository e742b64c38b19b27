#!/usr/bin/env bash
# TinyXML from Debian's source, built as Debian builds it: with STL strings, as a static library.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build_tinyxml() {
    local src=$1 unit pids=()
    # Debian's headers always define TIXML_USE_STL, which makes tinystr unused.
    for unit in tinyxml tinyxmlparser tinyxmlerror; do
        "$DEPS_HOST-g++-posix" -O2 -DTIXML_USE_STL -c "$src/$unit.cpp" -o "$src/$unit.o" &
        pids+=($!)
    done
    for unit in "${pids[@]}"; do wait "$unit"; done
    rm -f "$DEPS_PREFIX/lib/libtinyxml.a"
    "$DEPS_HOST-ar" rcs "$DEPS_PREFIX/lib/libtinyxml.a" "$src"/tinyxml*.o
    install -m 644 "$src/tinyxml.h" "$DEPS_PREFIX/include/"
}

deps_build tinyxml tinyxml "${BASH_SOURCE[0]}" build_tinyxml
