# Shared settings of the project's scripts: where the caches and the build live.
# Sourced, not run.
PONDWICK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PONDWICK_CACHE="${PONDWICK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pondwick}"
PONDWICK_BUILD="${PONDWICK_BUILD:-$PONDWICK_ROOT/build}"
export PONDWICK_ROOT PONDWICK_CACHE PONDWICK_BUILD

say() { printf '== %s\n' "$*"; }

# The compiler cache's limit: a build of everything adds about 0.4 GB to it (0.8 GB of objects,
# compressed), so it holds the builds of many checkouts and versions.
PONDWICK_CCACHE_SIZE="${PONDWICK_CCACHE_SIZE:-6G}"
