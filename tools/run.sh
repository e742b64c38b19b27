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
# Nobody sees a virtual display: run a short testing session there and keep its screenshots.
virtual_display=0
if [ -n "$PONDWICK_XVFB_PID" ] && [ $# -eq 0 ]; then
    virtual_display=1
    set -- /TESTINGMODE=2,1,1
fi
say "Running the renderer in $bin (display $DISPLAY) $*"
status=0
(cd "$bin" && wine "Pondwick 3D Screensaver.exe" "$@") || status=$?
# The renderer logs into the user's local application data (unless "LogsRootDir" names a folder).
log="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local/Brightmoor/Pondwick 3D Screensaver/Pondwick.log"
say "The renderer ended with exit code $status; its log: $log"
if [ "$virtual_display" = 1 ]; then
    say "Screenshots of the virtual display:"
    ls -1 "$bin"/*.jpg 2>/dev/null || say "(none)"
fi
exit $status
