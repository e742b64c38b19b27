#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the renderer under Wine: in the current X
# display when there is one, else in a virtual display. Arguments go to the renderer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$PONDWICK_ROOT/tools/bootstrap.sh"
"$PONDWICK_ROOT/tools/build.sh"

source "$PONDWICK_ROOT/tools/wine-env.sh"
pondwick_wine_start
trap pondwick_wine_stop EXIT

bin="$PONDWICK_BUILD/bin"
say "Running the renderer in $bin (display $DISPLAY)"
status=0
(cd "$bin" && wine "Pondwick 3D Screensaver.exe" "$@") || status=$?
say "The renderer ended with exit code $status; its log: $bin/Pondwick.log"
exit $status
