#!/usr/bin/env bash
# libvorbis, libvorbisenc and libvorbisfile from Debian's source as static libraries, on the libogg
# in the prefix (build ogg first).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build_vorbis() {
    deps_cmake_install "$1" -DBUILD_TESTING=OFF \
        -DOGG_INCLUDE_DIR="$DEPS_PREFIX/include" -DOGG_LIBRARY="$DEPS_PREFIX/lib/libogg.a"
}

deps_build vorbis libvorbis "${BASH_SOURCE[0]}" build_vorbis
