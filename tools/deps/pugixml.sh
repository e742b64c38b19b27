#!/usr/bin/env bash
# pugixml from Debian's source as a static library.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build_pugixml() {
    deps_cmake_install "$1" -DPUGIXML_BUILD_TESTS=OFF
}

deps_build pugixml pugixml "${BASH_SOURCE[0]}" build_pugixml
