#!/usr/bin/env bash
# Configures and builds everything (the engine, the programs, the tests and the host tools).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The compiler cache lives beside the third-party libraries. Paths under the checkout are hashed
# relative to it, and the build folder is not hashed, so that a fresh clone in another folder hits
# what an earlier build compiled.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_DIR="${CCACHE_DIR:-$PONDWICK_CACHE/ccache}"
    export CCACHE_BASEDIR="$PONDWICK_ROOT"
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-$PONDWICK_CCACHE_SIZE}"
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

say "Building in $PONDWICK_BUILD"
cmake -S "$PONDWICK_ROOT" -B "$PONDWICK_BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PONDWICK_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DPONDWICK_DEPS="$PONDWICK_CACHE/mingw-deps" "${launcher[@]}" >/dev/null
cmake --build "$PONDWICK_BUILD" -j "$(nproc)"
if [ ${#launcher[@]} -gt 0 ]; then
    ccache --show-stats 2>/dev/null | grep -E 'Hits|Misses|Cache size' | sed 's/^/   ccache: /' || true
fi
