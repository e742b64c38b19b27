# Shared settings of the project's scripts: where the caches and the build live.
# Sourced, not run.
PONDWICK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PONDWICK_CACHE="${PONDWICK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pondwick}"
PONDWICK_BUILD="${PONDWICK_BUILD:-$PONDWICK_ROOT/build}"
export PONDWICK_ROOT PONDWICK_CACHE PONDWICK_BUILD

say() { printf '== %s\n' "$*"; }

# The compiler cache's limit: far more than a build of everything stores (about 0.3 GB compressed).
PONDWICK_CCACHE_SIZE="${PONDWICK_CCACHE_SIZE:-6G}"
