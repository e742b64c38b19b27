#!/usr/bin/env bash
# Configures and builds everything (the engine, the programs, the tests and the host tools).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

say "Building in $PONDWICK_BUILD"
cmake -S "$PONDWICK_ROOT" -B "$PONDWICK_BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PONDWICK_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DPONDWICK_DEPS="$PONDWICK_CACHE/mingw-deps" >/dev/null
cmake --build "$PONDWICK_BUILD" -j "$(nproc)"
