#!/usr/bin/env bash
# TinyXML from Debian's source, built as Debian builds it: with STL strings, as a static library.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build_tinyxml() {
    local src=$1
    # Debian's header always defines TIXML_USE_STL, which leaves tinystr unused.
    deps_archive libtinyxml.a "$DEPS_HOST-g++-posix" "-O2 -DTIXML_USE_STL" \
        "$src/tinyxml.cpp" "$src/tinyxmlparser.cpp" "$src/tinyxmlerror.cpp"
    install -m 644 "$src/tinyxml.h" "$DEPS_PREFIX/include/"
}

deps_build tinyxml tinyxml "${BASH_SOURCE[0]}" build_tinyxml
