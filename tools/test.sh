#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Wine in a virtual display.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$PONDWICK_ROOT/tools/bootstrap.sh"
build_start=$SECONDS
"$PONDWICK_ROOT/tools/build.sh"
build_seconds=$((SECONDS - build_start))

source "$PONDWICK_ROOT/tools/wine-env.sh"
pondwick_end_other_wineserver
pondwick_wine_start
trap pondwick_wine_stop EXIT

say "Clearing what earlier test runs left in the prefix's registry"
# The test programs with a prefix of their own clear theirs at each start (tools/wine-run.sh).
pondwick_clear_test_registry

say "Running the tests"
# A test program that fails is run up to twice more before the run counts it as failed. Under
# Wine some failures come from the platform, not from the program: now and then Wine's TLS layer
# loses one of several HTTPS requests that run at once to the loopback recorder ("GnuTLS error:
# ..."), and timing checks slip on a loaded machine. A real fault fails every time. So that an
# intermittent fault does not hide, the programs that needed more than one try are listed at the
# end (from CTest's log of every try).
test_log="$PONDWICK_BUILD/Testing/Temporary/LastTest.log"
rm -f "$test_log"
status=0
test_start=$SECONDS
ctest --test-dir "$PONDWICK_BUILD" --output-on-failure -j "$(nproc)" --repeat until-pass:3 "$@" || status=$?
test_seconds=$((SECONDS - test_start))
"$PONDWICK_ROOT/tools/test-retries.sh" "$test_log"
# Where the time went, for a newcomer and for CI's log.
"$PONDWICK_ROOT/tools/test-times.sh" "$test_log"
say "Wall time: build $((build_seconds / 60)) min $((build_seconds % 60)) s, tests $((test_seconds / 60)) min $((test_seconds % 60)) s"
exit "$status"
