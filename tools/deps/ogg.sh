#!/usr/bin/env bash
# libogg from Debian's source as a static library.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build_ogg() {
    deps_cmake_install "$1" -DBUILD_TESTING=OFF -DINSTALL_DOCS=OFF
}

deps_build ogg libogg "${BASH_SOURCE[0]}" build_ogg
