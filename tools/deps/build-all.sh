#!/usr/bin/env bash
# Builds the third-party libraries for mingw from Debian's source packages into the cache.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
mkdir -p "$PONDWICK_CACHE/mingw-deps/include" "$PONDWICK_CACHE/mingw-deps/lib"
