#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (run as root), then builds the
# third-party libraries that Debian ships no mingw build of. Both steps are skipped when done.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

PACKAGES=(
    build-essential cmake ninja-build pkg-config dpkg-dev
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
    wine wine64 xvfb xauth x11-utils libgl1-mesa-dri
    googletest libboost-dev nlohmann-json3-dev
    protobuf-compiler libprotobuf-dev
    libfreetype-dev fonts-dejavu-core
    imagemagick sox vorbis-tools
    python3-numpy python3-pil fluidsynth fluid-soundfont-gm
    # The compiler cache: a clone on a machine that built before compiles only what changed.
    ccache
    # The crash report tests make a certificate for their loopback mail relay.
    openssl
    # Wine's DirectShow parses and decodes media files through GStreamer (the music tests play a
    # WAV file through a filter graph).
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
)

missing_packages() {
    local p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
    done
}

need=$(missing_packages)
if [ -n "$need" ]; then
    say "Installing Debian packages:" $need
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $need
fi

"$PONDWICK_ROOT/tools/deps/build-all.sh"
