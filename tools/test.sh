#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Wine in a virtual display.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$PONDWICK_ROOT/tools/bootstrap.sh"
"$PONDWICK_ROOT/tools/build.sh"

source "$PONDWICK_ROOT/tools/wine-env.sh"
pondwick_wine_start
trap pondwick_wine_stop EXIT

say "Running the tests"
ctest --test-dir "$PONDWICK_BUILD" --output-on-failure -j "$(nproc)" "$@"
