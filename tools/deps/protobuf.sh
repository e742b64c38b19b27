#!/usr/bin/env bash
# protobuf runtime (full and lite) from Debian's source, the same version as Debian's host protoc.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build_protobuf() {
    deps_cmake_install "$1" \
        -Dprotobuf_BUILD_TESTS=OFF -Dprotobuf_BUILD_PROTOC_BINARIES=OFF \
        -Dprotobuf_BUILD_EXAMPLES=OFF -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_BUILD_SHARED_LIBS=OFF
}

deps_build protobuf protobuf "${BASH_SOURCE[0]}" build_protobuf
