#!/usr/bin/env bash
# Builds the third-party libraries for mingw from Debian's source packages into the cache. Each
# library is skipped while its Debian version and build script are unchanged.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/lib.sh"

mkdir -p "$DEPS_PREFIX"
# Several checkouts share the cache: one builds while the others wait for its result.
exec 9>"$PONDWICK_CACHE/mingw-deps.lock"
flock 9

for library in protobuf tinyxml pugixml luajit lua51 ogg vorbis curl; do
    "$here/$library.sh"
done
